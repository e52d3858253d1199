// The condition language on the largest system the dialog allows: 99
// clauses over 99 inputs x 99 outputs. The parsed form against the literal
// step-by-step reading (which it must match, see the differential tests),
// and a whole compilation from script file to star file.

#include "compiler/compiled_condition.h"
#include "compiler/condition_oracle.h"
#include "compiler/quorrinrun.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The largest size the dialog allows, used for clauses, inputs and outputs alike, so each pass
// checks every condition on all 99 x 99 pairs: 970,299 evaluations.
constexpr int kSize = 99;

// Conditions of the kinds a user writes: ranges, exceptions, implications,
// negated groups, with blanks.
std::vector<QString> conditions()
{
    std::vector<QString> result;
    for (int k = 1; k <= kSize; ++k) {
        const QString a = QString::number(k);
        // b cycles through 1 to 7 and c through 2 to 14, so the same small numbers recur across
        // clauses; for k = 20 (case 0), a is "20", b is "7" and c is "9".
        const QString b = QString::number(k % 7 + 1);
        const QString c = QString::number(k % 13 + 2);
        switch (k % 4) {
        case 0:
            result.push_back("(i==" + a + " & o!=" + a + ") | (i==" + b + " & o!=" + b + ")");
            break;
        case 1:
            result.push_back("i>=" + b + " & i<=" + c + " -> o>" + b);
            break;
        case 2:
            result.push_back("!(o==" + a + " | o==" + c + ") & in != " + b);
            break;
        default:
            result.push_back("(out>" + c + " -> i<" + a + ") & !(i==" + b + " & o<=" + b + ") | o==" + a);
            break;
        }
    }
    return result;
}

void BM_ParsedOnce(benchmark::State& state)
{
    const std::vector<QString> texts = conditions();
    for (auto _ : state) {
        long holding = 0;
        for (const QString& text : texts) {
            // A fresh condition for each text: each clause is compiled once per iteration, and
            // that cost is spread over its 9,801 pairs.
            CompiledCondition condition;
            condition.compile(text);
            for (int i = 1; i <= kSize; ++i)
                for (int o = 1; o <= kSize; ++o)
                    holding += condition.holds(i, o);
        }
        // Keeps the sum in use so that the loops are not optimised away.
        benchmark::DoNotOptimize(holding);
    }
}
BENCHMARK(BM_ParsedOnce)->Unit(benchmark::kMillisecond);

void BM_StepByStep(benchmark::State& state)
{
    const std::vector<QString> texts = conditions();
    for (auto _ : state) {
        long holding = 0;
        for (const QString& text : texts)
            for (int i = 1; i <= kSize; ++i)
                for (int o = 1; o <= kSize; ++o)
                    holding += condition_oracle::evaluate(text, i, o);
        benchmark::DoNotOptimize(holding);
    }
}
BENCHMARK(BM_StepByStep)->Unit(benchmark::kMillisecond);

void ignoreBox(const QString&, const QString&) {}

void BM_WholeCompilation(benchmark::State& state)
{
    QTemporaryDir dir;
    QByteArray script;
    const std::vector<QString> texts = conditions();
    for (std::size_t k = 0; k < texts.size(); ++k)
        script += "C" + QByteArray::number(qulonglong(k)) + ":" + texts[k].toUtf8() + ";" +
                  QByteArray::number(qulonglong(k % 3 + 1)) + "\n";
    QFile file(dir.filePath("script"));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
        state.SkipWithError("cannot write the script");
        return;
    }
    file.close();

    // Warnings are dropped rather than shown, so the timing loop never waits on a box.
    QuorrinRun::warningBox = &ignoreBox;
    for (auto _ : state) {
        // A new compiler for each iteration reads the same script and overwrites the same star
        // file.
        QuorrinRun compiler;
        compiler.NInputs = kSize;
        compiler.NOutputs = kSize;
        compiler.NConstraints = kSize;
        compiler.scriptfile = dir.filePath("script");
        compiler.starfile = dir.filePath("star");
        compiler.run();
    }
}
BENCHMARK(BM_WholeCompilation)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
