// The order of a run: its checks, its files and its windows around the
// generation loop.

#include "engine/korvel_run.h"

#include "common/plain_warning.h"
#include "engine/result_windows.h"
#include "engine/run_outputs.h"

#include <QApplication>
#include <QLCDNumber>
#include <QProgressDialog>
#include <QTableWidget>

#include <cmath>
#include <limits>

namespace {

// One wait cursor per run, taken off on every way out; a message must not
// be shown under it.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void restore()
    {
        if (!active)
            return;
        active = false;
        QApplication::restoreOverrideCursor();
    }

private:
    bool active = true;
};

// Messages name a setting as the dialog labels it, which is all a user sees.
QString setting_needs(const char* label, int value, const char* when)
{
    return QStringLiteral("The %1 is %2, but it must be at least 1 %3.")
        .arg(QLatin1String(label))
        .arg(value)
        .arg(QLatin1String(when));
}

// A settings file can hold a negative size that no spin box shows; no table
// can have a negative number of rows.
QString size_is_negative(const char* label, int value)
{
    return QStringLiteral("The %1 is %2, but it must not be negative.")
        .arg(QLatin1String(label))
        .arg(value);
}

// A settings file can also hold "nan" or "inf", which no spin box shows:
// no ranking can be sorted by such values. The noise and the plasticity
// arrive scaled, but a value that is not finite reads the same before the
// scaling as after it, so the message shows what the user stored.
QString value_is_not_finite(const char* label, double value)
{
    return QStringLiteral("The %1 is %2, but it must be a finite number.")
        .arg(QLatin1String(label))
        .arg(value);
}

// The first input whose tokens production could not count in an int.
QString row_total_problem(const Korvelrun& run, const std::vector<int>& generator)
{
    for (int i = 0; i < run.NInputs; ++i) {
        // Each produced cell counts up to as many tokens as its input has.
        const long long tokens = row_tokens(generator, run.NOutputs, i);
        if (tokens > std::numeric_limits<int>::max())
            return QStringLiteral("Input %1 of the GEN file \"%2\" holds %3 tokens in all, but a run "
                                  "can count at most %4 tokens of one input.")
                .arg(QString::number(i + 1), run.genfile, QString::number(tokens),
                     QString::number(std::numeric_limits<int>::max()));
    }
    return QString();
}

// Every observation would otherwise fall on input 1, slot 1, as if that
// token had been seen.
QString empty_corpus_problem(const Korvelrun& run, const std::vector<int>& generator)
{
    if (run.NObservations < 1 || corpus_tokens(generator) > 0)
        return QString();
    return QStringLiteral("The GEN file \"%1\" holds no token in any input, so no observation can "
                          "be drawn from it. Please give an input some tokens, or set the number "
                          "of observations to 0.")
        .arg(run.genfile);
}

} // namespace

void (*Korvelrun::warningBox)(const QString& caption, const QString& text) = show_plain_warning;


// The settings outside which drawing, learning or evaluating cannot work.
static QString limits_problem(const Korvelrun& run)
{
    if (run.NInputs < 0)
        return size_is_negative("number of inputs", run.NInputs);
    if (run.NOutputs < 0)
        return size_is_negative("number of outputs", run.NOutputs);
    if (run.NConstraints < 0)
        return size_is_negative("number of constraints", run.NConstraints);
    if (!std::isfinite(run.InitialValue))
        return value_is_not_finite("initial ranking", run.InitialValue);
    if (!std::isfinite(run.Noise))
        return value_is_not_finite("noise", run.Noise);
    if (!std::isfinite(run.Plasticity))
        return value_is_not_finite("plasticity", run.Plasticity);
    const bool observes = run.NObservations >= 1;
    if (observes && run.NInputs < 1)
        return setting_needs("number of inputs", run.NInputs, "when observations are drawn");
    if (observes && run.NOutputs < 1)
        return setting_needs("number of outputs", run.NOutputs, "when observations are drawn");
    if (observes && !run.evolution && run.StepSize < 1)
        return setting_needs("step size", run.StepSize,
                             "in a learning experiment with observations");
    if ((run.bi_eval || run.bi_learn) && run.NEquivalenceClasses < 1)
        return setting_needs("number of equivalence classes", run.NEquivalenceClasses,
                             "when bidirectional evaluation or learning is on");
    return QString();
}

void Korvelrun::run()
{
    WaitCursor cursor;
    // Nothing on disk or on screen changes until the settings have passed
    // their checks and both input files have been read whole, so a failed
    // start loses nothing and an output may even be named like an input.
    auto fail = [&cursor](const QString& problem) {
        cursor.restore();
        warningBox(QStringLiteral("Warning"), problem);
    };
    QString problem = limits_problem(*this);
    if (!problem.isEmpty())
        return fail(problem);

    RunTables tables;
    PrepareTables(tables);
    if (!GetGenerator(genfile, tables.generator, problem) ||
        !GetViolationPattern(starfile, tables.violations, problem))
        return fail(problem);
    problem = row_total_problem(*this, tables.generator);
    if (problem.isEmpty())
        problem = empty_corpus_problem(*this, tables.generator);
    if (!problem.isEmpty())
        return fail(problem);

    RunOutputs outputs;
    if (!outputs.open(con_outputfile, gen_outputfile, problem, inputsRead))
        return fail(problem);

    if (evolution && generationsLCDNumber)
        generationsLCDNumber->show();
    if (corpusTable)
        set_up_corpus_table(*corpusTable, NInputs, NOutputs,
                            largest_row_total(tables.generator, NInputs, NOutputs));

    QProgressDialog progress(QString(), QStringLiteral("&Cancel"), 0, NGenerations);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setValue(0);

    RunObserver observer(*this, outputs, progress);
    RunGenerations(tables, observer);
    if (!outputs.close(problem))
        fail(problem);
}
