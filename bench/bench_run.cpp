// A whole run as the dialog starts it, files in and files out: the default
// experiment (100 generations of 20,000 observations) on a system of
// 10 inputs x 10 candidates x 10 constraints, with the "Corpus" table and
// the "Generations" counter on the offscreen platform. items_per_second
// counts observations.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLCDNumber>
#include <QTableWidget>
#include <QTemporaryDir>

#include <clocale>
#include <random>
#include <string>

#include "engine/korvel_run.h"

namespace {

const int kSize = 10;
const int kGenerations = 100;
const int kObservations = 20000;

QString write_file(const QTemporaryDir& folder, const char* name, const std::string& text)
{
    const QString path = folder.filePath(QLatin1String(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

// Token counts of 1 to 100 in every slot, and a star file laid out as the
// compiler writes it, with 0 to 3 violations per cell.
void write_system(const QTemporaryDir& folder, Korvelrun& run)
{
    std::mt19937 rng(kSize);
    std::uniform_int_distribution<int> tokens(1, 100);
    std::uniform_int_distribution<int> violations(0, 3);
    std::string gen;
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j)
            gen += std::to_string(tokens(rng)) + ' ';
        gen += '\n';
    }
    std::string star;
    for (int c = 0; c < kSize; ++c) {
        star += "% C" + std::to_string(c + 1) + '\n';
        for (int i = 0; i < kSize; ++i) {
            for (int j = 0; j < kSize; ++j)
                star += std::to_string(violations(rng)) + '\t';
            star += '\n';
        }
        star += '\n';
    }
    run.genfile = write_file(folder, "gen.txt", gen);
    run.starfile = write_file(folder, "star.txt", star);
}

QString last_problem;

void keep_problem(const QString&, const QString& text)
{
    last_problem = text;
}

void BM_WholeRun(benchmark::State& state)
{
    const bool bidirectional = state.range(0) != 0;
    QTemporaryDir folder;
    QTableWidget table;
    QLCDNumber counter(5);
    Korvelrun::warningBox = keep_problem;
    for (auto _ : state) {
        Korvelrun run;
        run.NInputs = kSize;
        run.NOutputs = kSize;
        run.NConstraints = kSize;
        run.NGenerations = kGenerations;
        run.NEquivalenceClasses = 1;
        run.NObservations = kObservations;
        run.StepSize = 100;
        run.InitialValue = 0;
        run.Noise = 2.0;         // the dialog's defaults, scaled
        run.Plasticity = 0.01;
        run.bi_eval = bidirectional;
        run.bi_learn = bidirectional;
        run.evolution = true;
        run.con_outputfile = folder.filePath("rankings.txt");
        run.gen_outputfile = folder.filePath("frequencies.txt");
        run.corpusTable = &table;
        run.generationsLCDNumber = &counter;
        state.PauseTiming();
        write_system(folder, run);
        state.ResumeTiming();
        last_problem.clear();
        run.run();
        if (!last_problem.isEmpty()) {
            state.SkipWithError(last_problem.toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kGenerations * kObservations);
}

} // namespace

BENCHMARK(BM_WholeRun)->ArgName("bidirectional")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
