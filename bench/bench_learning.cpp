// Observations learned per second (items_per_second) on square OT systems:
// each observation costs NConstraints deviates, one ranking and one
// evaluation. BM_DeviatesFloor is the cost of the deviates alone.
#include <benchmark/benchmark.h>

#include "engine_set_up.h"

namespace {

void BM_Observations(benchmark::State& state)
{
    EngineSetUp setUp(static_cast<int>(state.range(0)), state.range(1) != 0, 1, 100);
    for (auto _ : state)
        setUp.run.LearnObservation(setUp.tables);
    benchmark::DoNotOptimize(setUp.tables.values.data());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_DeviatesFloor)->ArgName("size")->Arg(2)->Arg(10)->Arg(99);
BENCHMARK(BM_Observations)
    ->ArgNames({"size", "bidirectional"})
    ->ArgsProduct({{2, 10, 99}, {0, 1}});

BENCHMARK_MAIN();
