// Tokens produced per second (items_per_second) on square OT systems, for
// each kind of violation table: each token costs NConstraints deviates, one
// ranking and one evaluation, the same as an observation without its
// learning steps. BM_DeviatesFloor is the cost of the deviates alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine_set_up.h"

namespace {

// One production of the whole corpus per iteration, from the same corpus
// each time; a few tokens per slot keep an iteration short at 99 x 99.
void BM_ProducedTokens(benchmark::State& state, bench::TableKind kind)
{
    EngineSetUp setUp(static_cast<int>(state.range(0)), kind, state.range(1) != 0, 0, 3);
    if (!setUp.problem.isEmpty()) {
        state.SkipWithError(setUp.problem.toStdString().c_str());
        return;
    }
    // Values spread as learning leaves them, so that rankings differ.
    for (int c = 0; c < setUp.run.NConstraints; ++c)
        setUp.tables.values[c] = 100.0 + 0.5 * c;
    const std::vector<int> corpus = setUp.tables.generator;
    long long tokens = 0;
    for (int entry : corpus)
        tokens += entry;
    for (auto _ : state) {
        setUp.run.ProduceCorpus(setUp.tables);
        setUp.tables.generator = corpus;
    }
    state.SetItemsProcessed(state.iterations() * tokens);
}

} // namespace

BENCHMARK(BM_DeviatesFloor)->ArgName("size")->Arg(2)->Arg(10)->Arg(99);
BENCHMARK_CAPTURE(BM_ProducedTokens, dense, bench::TableKind::Dense)->Apply(square_systems);
BENCHMARK_CAPTURE(BM_ProducedTokens, sparse, bench::TableKind::Sparse)->Apply(square_systems);
BENCHMARK_CAPTURE(BM_ProducedTokens, compiled, bench::TableKind::Compiled)->Apply(square_systems);

BENCHMARK_MAIN();
