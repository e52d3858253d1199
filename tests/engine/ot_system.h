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

// The OT evaluation spelled out from its rules, sharing no code with the
// engine's: a misreading in the engine's evaluation must not also sit in
// the reference that checks it. Every answer is computed afresh.
struct LiteralEval {
    const Eval& e;
    const std::vector<int>& ranking;      // lowest first
    const std::vector<int>& violations;   // input x slot x constraint
    const std::vector<int>& generator;    // input x slot

    int entry(int i, int j) const { return generator[i * e.NOutputs + j]; }
    int violated(int i, int j, int c) const
    {
        return violations[(i * e.NOutputs + j) * e.NConstraints + c];
    }
    // The highest-ranked constraint on which (xi, xj) and (yi, yj) differ.
    int constraints(int xi, int xj, int yi, int yj) const
    {
        for (int k = e.NConstraints - 1; k >= 0; --k) {
            const long long d = static_cast<long long>(violated(yi, yj, ranking[k])) -
                                violated(xi, xj, ranking[k]);
            if (d != 0)
                return d > 0 ? 1 : -1;
        }
        return 0;
    }
    static int existence(int x, int y)
    {
        if (x != -1 && y == -1)
            return 1;
        if (x == -1 && y != -1)
            return -1;
        return 0;
    }
    int is_better_input(int p, int q, int o) const
    {
        if (const int d = existence(entry(p, o), entry(q, o)))
            return d;
        return constraints(p, o, q, o);
    }
    int is_optimal_input(int i, int o) const
    {
        for (int k = i % e.NEquivalenceClasses; k < e.NInputs; k += e.NEquivalenceClasses)
            if (k != i && is_better_input(k, i, o) > 0)
                return 0;
        return 1;
    }
    int is_better_output(int i, int a, int b) const
    {
        if (e.bi_eval) {
            const int u = is_optimal_input(i, a);
            const int v = is_optimal_input(i, b);
            if (u != v)
                return u - v;
        }
        if (const int d = existence(entry(i, a), entry(i, b)))
            return d;
        return constraints(i, a, i, b);
    }
    int best_output(int i) const
    {
        int best = 0;
        for (int j = 0; j < e.NOutputs; ++j)
            if (entry(i, j) >= 0 && is_better_output(i, j, best) > 0)
                best = j;
        return best;
    }
    int best_input(int i, int o) const
    {
        int best = i % e.NEquivalenceClasses;
        for (int k = best; k < e.NInputs; k += e.NEquivalenceClasses)
            if (entry(k, o) >= 0 && is_better_input(k, best, o) >= 0)
                best = k;
        return best;
    }
};

inline int plain_best_output(const Eval& e, int i, const std::vector<int>& ranking,
                             const std::vector<int>& violations,
                             const std::vector<int>& generator)
{
    return LiteralEval{e, ranking, violations, generator}.best_output(i);
}

inline int plain_best_input(const Eval& e, int i, int o, const std::vector<int>& ranking,
                            const std::vector<int>& violations,
                            const std::vector<int>& generator)
{
    return LiteralEval{e, ranking, violations, generator}.best_input(i, o);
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
