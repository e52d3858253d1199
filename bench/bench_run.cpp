// A whole run as the dialog starts it, files in and files out: the default
// experiment (100 generations of 20,000 observations) on a system of
// 10 inputs x 10 candidates x 10 constraints, with the "Corpus" table and
// the "Generations" counter on the offscreen platform. items_per_second
// counts observations.
#include "bench_system.h"

#include <QLCDNumber>
#include <QTableWidget>

namespace {

const int kSize = 10;
const int kGenerations = 100;
const int kObservations = 20000;

void BM_WholeRun(benchmark::State& state)
{
    const bool bidirectional = state.range(0) != 0;
    QTemporaryDir folder;
    QTableWidget table;
    QLCDNumber counter(5);
    Korvelrun::warningBox = bench::keep_problem;
    for (auto _ : state) {
        Korvelrun run;
        bench::configure_evolution(run, folder, kSize, kGenerations, kObservations);
        run.bi_eval = bidirectional;
        run.bi_learn = bidirectional;
        run.corpusTable = &table;
        run.generationsLCDNumber = &counter;
        state.PauseTiming();
        bench::write_system(folder, kSize, run);
        state.ResumeTiming();
        bench::last_problem().clear();
        run.run();
        if (!bench::last_problem().isEmpty()) {
            state.SkipWithError(bench::last_problem().toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kGenerations * kObservations);
}

} // namespace

BENCHMARK(BM_WholeRun)->ArgName("bidirectional")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::run_in_application(argc, argv);
}
