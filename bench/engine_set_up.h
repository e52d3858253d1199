#ifndef KORVEL_BENCH_ENGINE_SET_UP_H
#define KORVEL_BENCH_ENGINE_SET_UP_H

#include <benchmark/benchmark.h>

#include <random>

#include "engine/korvel_run.h"
#include "violation_tables.h"

// A square OT system (size inputs x size slots x size constraints) on the
// prepared tables of a run, with the dialog's default noise and plasticity,
// as the generation loop finds it after reading. Violations are of the
// given kind; every slot holds between minTokens and maxTokens tokens.
// problem is empty unless the table could not be made.
struct EngineSetUp {
    Korvelrun run;
    RunTables tables;
    QString problem;

    EngineSetUp(int size, bench::TableKind kind, bool bidirectional, int minTokens, int maxTokens)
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
        if (!bench::fill_violations(kind, run, tables.violations, rng, problem))
            return;
        std::uniform_int_distribution<int> tokens(minTokens, maxTokens);
        for (int& g : tables.generator)
            g = tokens(rng);
        run.InitializeGLA(tables.values);
        run.BuildCumulativeTokens(tables.generator, tables.cumulativeTokens);
        run.BuildViolationLayouts(tables);
    }
};

// The sizes and directions at which every kind of table is measured.
inline void square_systems(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"size", "bidirectional"})->ArgsProduct({{2, 10, 99}, {0, 1}});
}

// The floor that the order of the draws sets: only the NConstraints
// Gaussian deviates that one observation or one produced token needs,
// through the run's own random source. items_per_second counts
// observations, so the other figures read as shares of this one.
inline void BM_DeviatesFloor(benchmark::State& state)
{
    Korvelrun run;
    run.random.state = -12345;
    const int constraints = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int c = 0; c < constraints; ++c)
            benchmark::DoNotOptimize(run.random.gasdev());
    }
    state.SetItemsProcessed(state.iterations());
}

#endif
