// Observations learned per second (items_per_second) on square OT systems:
// each observation costs NConstraints deviates, one sort and one evaluation.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/korvel_run.h"

namespace {

struct LearningSetUp {
    Korvelrun run;
    RunTables tables;

    LearningSetUp(int size, bool bidirectional)
    {
        run.NInputs = size;
        run.NOutputs = size;
        run.NConstraints = size;
        run.NGenerations = 1;
        run.NEquivalenceClasses = 1;
        run.InitialValue = 100;
        run.Noise = 2.0;         // the dialog's defaults, scaled
        run.Plasticity = 0.01;
        run.bi_eval = bidirectional;
        run.bi_learn = bidirectional;
        run.random.state = -12345;
        run.PrepareTables(tables);
        std::mt19937 rng(size);
        std::uniform_int_distribution<int> violations(0, 3);
        std::uniform_int_distribution<int> tokens(1, 100);
        for (int& v : tables.violations)
            v = violations(rng);
        for (int& g : tables.generator)
            g = tokens(rng);
        run.InitializeGLA(tables.values);
        run.BuildCumulativeTokens(tables.generator, tables.cumulativeTokens);
        run.BuildViolationLayouts(tables);
    }
};

void BM_Observations(benchmark::State& state)
{
    LearningSetUp setUp(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        setUp.run.LearnObservation(setUp.tables);
    benchmark::DoNotOptimize(setUp.tables.values.data());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Observations)
    ->ArgNames({"size", "bidirectional"})
    ->ArgsProduct({{2, 10, 99}, {0, 1}});

BENCHMARK_MAIN();
