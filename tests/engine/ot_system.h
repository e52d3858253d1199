#ifndef KORVEL_TESTS_ENGINE_OT_SYSTEM_H
#define KORVEL_TESTS_ENGINE_OT_SYSTEM_H

#include <algorithm>
#include <random>
#include <vector>

#include "engine/eval.h"

// A small OT system held in memory, in the engine's table layout.
struct OtSystem {
    int NInputs = 1;
    int NOutputs = 1;
    int NConstraints = 0;
    int NEquivalenceClasses = 1;
    bool bi_eval = false;
    std::vector<int> generator;    // input x slot
    std::vector<int> violations;   // input x slot x constraint
    std::vector<int> ranking;      // lowest first

    Eval eval() const
    {
        return Eval{NInputs, NOutputs, NConstraints, NEquivalenceClasses, bi_eval};
    }
    int best_output(int i) const
    {
        Eval e = eval();
        return e.BestOutput(i, ranking, violations, generator);
    }
    int best_input(int i, int o) const
    {
        Eval e = eval();
        return e.BestInput(i, o, ranking, violations, generator);
    }
};

// Both inputs have slot 0 as a non-candidate; input 0 violates the one
// constraint at slot 1, input 1 never does.
inline OtSystem non_candidate_winner_system(bool biEval)
{
    OtSystem s;
    s.NInputs = 2;
    s.NOutputs = 2;
    s.NConstraints = 1;
    s.bi_eval = biEval;
    s.generator = {-1, 3, -1, 2};
    s.violations = {0, 1, 0, 0};
    s.ranking = {0};
    return s;
}

// BestOutput as the plain scan: each slot against the current best through
// IsBetterOutput, which asks IsOptimalInput afresh every time.
inline int plain_best_output(Eval e, int i, const std::vector<int>& ranking,
                             const std::vector<int>& violations,
                             const std::vector<int>& generator)
{
    int best = 0;
    for (int j = 0; j < e.NOutputs; ++j) {
        if (generator[i * e.NOutputs + j] < 0)
            continue;
        if (e.IsBetterOutput(i, j, best, ranking, violations, generator) > 0)
            best = j;
    }
    return best;
}

// Identity ranking: the constraint with the highest index ranks highest.
inline std::vector<int> identity_ranking(int n)
{
    std::vector<int> ranking(n);
    for (int c = 0; c < n; ++c)
        ranking[c] = c;
    return ranking;
}

// A random system whose generator entries include non-candidates (-1) and
// other negative values, so that both tests of a non-candidate matter.
inline OtSystem random_system(std::mt19937& rng, int inputs, int outputs, int constraints,
                              int classes, bool biEval)
{
    OtSystem s;
    s.NInputs = inputs;
    s.NOutputs = outputs;
    s.NConstraints = constraints;
    s.NEquivalenceClasses = classes;
    s.bi_eval = biEval;
    const int entries[] = {-2, -1, -1, 0, 1, 3, 7};
    std::uniform_int_distribution<int> entry(0, 6);
    std::uniform_int_distribution<int> violation(0, 2);
    for (int k = 0; k < inputs * outputs; ++k)
        s.generator.push_back(entries[entry(rng)]);
    for (int k = 0; k < inputs * outputs * constraints; ++k)
        s.violations.push_back(violation(rng));
    s.ranking = identity_ranking(constraints);
    std::shuffle(s.ranking.begin(), s.ranking.end(), rng);
    return s;
}

#endif
