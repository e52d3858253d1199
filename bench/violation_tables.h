// The kinds of violation table that the engine benchmarks run on. A run's
// speed depends on how often candidates tie on the constraints ranked
// first, and real grammars tie far more often than random tables do.
#ifndef KORVEL_BENCH_VIOLATION_TABLES_H
#define KORVEL_BENCH_VIOLATION_TABLES_H

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

#include "compiler/quorrinrun.h"
#include "engine/korvel_run.h"
#include "kept_problem.h"

namespace bench {

enum class TableKind {
    Dense,      // 0 to 3 violations in every cell, at random
    Sparse,     // one violation in one cell in ten, at random
    Compiled,   // what Compile makes of "Cn:o==n | i==n" for n = 1 to NConstraints
};

// The script of the compiled kind: constraint n is violated once by every
// candidate of input n and by output slot n of every input.
inline QByteArray faithfulness_script(int constraints)
{
    QByteArray script;
    for (int n = 1; n <= constraints; ++n) {
        const QByteArray number = QByteArray::number(n);
        script += "C" + number + ":o==" + number + " | i==" + number + "\n";
    }
    return script;
}

// The compiled kind through the compiler and the run's star file reader,
// so that the table is the one a user's run reads.
inline bool compiled_violations(Korvelrun& run, std::vector<int>& violations, QString& problem)
{
    QTemporaryDir folder;
    const QString scriptfile = folder.filePath(QStringLiteral("script"));
    QFile file(scriptfile);
    const QByteArray script = faithfulness_script(run.NConstraints);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
        problem = QStringLiteral("cannot write the script");
        return false;
    }
    file.close();
    QuorrinRun compiler;
    compiler.NInputs = run.NInputs;
    compiler.NOutputs = run.NOutputs;
    compiler.NConstraints = run.NConstraints;
    compiler.scriptfile = scriptfile;
    compiler.starfile = folder.filePath(QStringLiteral("star"));
    QuorrinRun::warningBox = &keep_problem;
    last_problem().clear();
    compiler.run();
    if (!last_problem().isEmpty()) {
        problem = last_problem();
        return false;
    }
    return run.GetViolationPattern(compiler.starfile, violations, problem);
}

// Fills the run's prepared violation table (input x slot x constraint)
// with the given kind; false with the compiler's or the reader's message.
inline bool fill_violations(TableKind kind, Korvelrun& run, std::vector<int>& violations,
                            std::mt19937& rng, QString& problem)
{
    switch (kind) {
    case TableKind::Dense: {
        std::uniform_int_distribution<int> count(0, 3);
        for (int& v : violations)
            v = count(rng);
        return true;
    }
    case TableKind::Sparse: {
        std::bernoulli_distribution violated(0.1);
        for (int& v : violations)
            v = violated(rng) ? 1 : 0;
        return true;
    }
    case TableKind::Compiled:
        return compiled_violations(run, violations, problem);
    }
    return false;
}

} // namespace bench

#endif
