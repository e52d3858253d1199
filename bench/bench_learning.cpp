// Observations learned per second (items_per_second) on square OT systems,
// for each kind of violation table: each observation costs NConstraints
// deviates, one ranking and one evaluation. BM_DeviatesFloor is the cost of
// the deviates alone.
#include <benchmark/benchmark.h>

#include "engine_set_up.h"

namespace {

void BM_Observations(benchmark::State& state, bench::TableKind kind)
{
    EngineSetUp setUp(static_cast<int>(state.range(0)), kind, state.range(1) != 0, 1, 100);
    if (!setUp.problem.isEmpty()) {
        state.SkipWithError(setUp.problem.toStdString().c_str());
        return;
    }
    for (auto _ : state)
        setUp.run.LearnObservation(setUp.tables);
    benchmark::DoNotOptimize(setUp.tables.values.data());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_DeviatesFloor)->ArgName("size")->Arg(2)->Arg(10)->Arg(99);
BENCHMARK_CAPTURE(BM_Observations, dense, bench::TableKind::Dense)->Apply(square_systems);
BENCHMARK_CAPTURE(BM_Observations, sparse, bench::TableKind::Sparse)->Apply(square_systems);
BENCHMARK_CAPTURE(BM_Observations, compiled, bench::TableKind::Compiled)->Apply(square_systems);

BENCHMARK_MAIN();
