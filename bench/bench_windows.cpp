// What the result windows add to a run: a 99 x 99 evolution of 50
// generations with one observation each and one token per input, so that
// learning and production cost little, with and without the "Corpus" table
// and the "Generations" counter. Measure on a real display server (a
// virtual one will do: QT_QPA_PLATFORM=xcb under xvfb-run), where repaints
// cost what they cost a user.
#include "bench_system.h"

#include <QLCDNumber>
#include <QTableWidget>

#include <memory>
#include <string>

namespace {

const int kSize = 99;
const int kGenerations = 50;
const int kObservations = 1;

// Each input's one token on a slot of its own, so that production costs
// next to nothing and the run's time is its windows'.
std::string one_token_per_input()
{
    std::string gen;
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j)
            gen += j == i ? "1 " : "0 ";
        gen += '\n';
    }
    return gen;
}

// The windows of a run: none, new ones (the first run of the program,
// which creates the native windows and paints them for the first time), or
// ones that an earlier run has already shown (every later run).
enum Windows { kNoWindows = 0, kNewWindows = 1, kShownWindows = 2 };

struct ResultWindows {
    QTableWidget table;
    QLCDNumber counter{5};
};

void BM_LargeEvolution(benchmark::State& state)
{
    const auto windows = static_cast<Windows>(state.range(0));
    QTemporaryDir folder;
    Korvelrun::warningBox = bench::keep_problem;
    Korvelrun files;
    bench::write_system(folder, kSize, files);
    files.genfile = bench::write_file(folder, "gen.txt", one_token_per_input());
    std::unique_ptr<ResultWindows> shown;
    // Whatever the run leaves for the event loop (the windows' paints) is
    // part of its cost.
    const auto run_once = [&]() {
        Korvelrun run;
        bench::configure_evolution(run, folder, kSize, kGenerations, kObservations);
        run.genfile = files.genfile;
        run.starfile = files.starfile;
        if (shown) {
            run.corpusTable = &shown->table;
            run.generationsLCDNumber = &shown->counter;
        }
        bench::last_problem().clear();
        run.run();
        QApplication::processEvents();
        return bench::last_problem().isEmpty();
    };
    if (windows == kShownWindows) {
        shown = std::make_unique<ResultWindows>();
        run_once();
    }
    for (auto _ : state) {
        if (windows == kNewWindows) {
            state.PauseTiming();
            shown = std::make_unique<ResultWindows>();
            state.ResumeTiming();
        }
        if (!run_once()) {
            state.SkipWithError(bench::last_problem().toStdString().c_str());
            break;
        }
        if (windows == kNewWindows) {
            state.PauseTiming();
            shown.reset();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
}

} // namespace

BENCHMARK(BM_LargeEvolution)
    ->ArgName("windows")
    ->Arg(kNoWindows)
    ->Arg(kNewWindows)
    ->Arg(kShownWindows)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv)
{
    return bench::run_in_application(argc, argv);
}
