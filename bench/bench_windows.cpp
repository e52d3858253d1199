// What the result windows add to a run: a 99 x 99 evolution of 50
// generations with one observation each and at most one token per slot,
// so that learning and production cost little, with and without the "Corpus" table and the "Generations"
// counter. The windows are made once and reused by every run, as the
// dialog reuses them. Measure on a real display server (a virtual one
// will do: QT_QPA_PLATFORM=xcb under xvfb-run), where repaints cost what
// they cost a user.
#include "bench_system.h"

#include <QLCDNumber>
#include <QTableWidget>

namespace {

const int kSize = 99;
const int kGenerations = 50;
const int kObservations = 1;

QString last_problem;

void keep_problem(const QString&, const QString& text)
{
    last_problem = text;
}

void BM_LargeEvolution(benchmark::State& state)
{
    const bool windows = state.range(0) != 0;
    QTemporaryDir folder;
    QTableWidget table;
    QLCDNumber counter(5);
    Korvelrun::warningBox = keep_problem;
    Korvelrun files;
    bench::write_system(folder, kSize, 0, 1, files);
    for (auto _ : state) {
        Korvelrun run;
        bench::configure_evolution(run, folder, kSize, kGenerations, kObservations);
        run.genfile = files.genfile;
        run.starfile = files.starfile;
        if (windows) {
            run.corpusTable = &table;
            run.generationsLCDNumber = &counter;
        }
        last_problem.clear();
        run.run();
        if (!last_problem.isEmpty()) {
            state.SkipWithError(last_problem.toStdString().c_str());
            break;
        }
        // Whatever the run left for the event loop (the table's repaints)
        // is part of its cost.
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_LargeEvolution)
    ->ArgName("windows")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv)
{
    return bench::run_in_application(argc, argv);
}
