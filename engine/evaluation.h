#ifndef KORVEL_ENGINE_EVALUATION_H
#define KORVEL_ENGINE_EVALUATION_H

#include <vector>

#include "engine/eval.h"

// A ranking held as a table, lowest constraint first, read from the top.
struct ListedRanking {
    const int* ranking;
    int size;
    int top(int k) const { return ranking[size - 1 - k]; }
};

// The OT evaluation over any ranking that can name its k-th highest
// constraint (k = 0 the highest). Eval answers through a listed ranking;
// the generation loop through one that sorts only as far as a decision
// needs, so both share every rule here.
template <class Ranking>
class Evaluation {
public:
    Evaluation(const Eval& fields, Ranking& ranking, const std::vector<int>& violations,
               const std::vector<int>& generator)
        : eval(fields), rank(ranking), V(violations.data()), G(generator.data())
    {
    }

    // +1 when candidate x = (input, slot) has fewer violations than y on the
    // highest-ranked constraint where they differ, -1 for the reverse, 0 if none.
    int compare_candidates(int xInput, int xSlot, int yInput, int ySlot)
    {
        const int* x = V + (xInput * eval.NOutputs + xSlot) * eval.NConstraints;
        const int* y = V + (yInput * eval.NOutputs + ySlot) * eval.NConstraints;
        for (int k = 0; k < eval.NConstraints; ++k) {
            const int c = rank.top(k);
            // Compared rather than subtracted: only the sign matters, and
            // huge counts from a star file must not overflow.
            if (y[c] > x[c])
                return 1;
            if (y[c] < x[c])
                return -1;
        }
        return 0;
    }

    // The comparison of two output slots of input i once the bidirectional
    // answers for a and b (only consulted with bi_eval on) are known.
    int compare_outputs(int i, int a, int b, int aOptimal, int bOptimal)
    {
        if (eval.bi_eval && aOptimal != bOptimal)
            return aOptimal - bOptimal;
        if (const int presence = compare_presence(G[i * eval.NOutputs + a],
                                                  G[i * eval.NOutputs + b]))
            return presence;
        return compare_candidates(i, a, i, b);
    }

    int is_better_output(int i, int a, int b)
    {
        int aOptimal = 0;
        int bOptimal = 0;
        if (eval.bi_eval) {
            aOptimal = is_optimal_input(i, a);
            bOptimal = is_optimal_input(i, b);
        }
        return compare_outputs(i, a, b, aOptimal, bOptimal);
    }

    // The ascending scan with strict replacement. The tables and the ranking
    // stay put during one call, so each slot's IsOptimalInput answer is asked
    // once and carried along with the best.
    int best_output(int i)
    {
        int best = 0;
        int bestOptimal = -1;   // not yet asked
        const int* row = G + i * eval.NOutputs;
        for (int j = 0; j < eval.NOutputs; ++j) {
            if (row[j] < 0)
                continue;
            int jOptimal = 0;
            if (eval.bi_eval) {
                if (bestOptimal < 0)
                    bestOptimal = is_optimal_input(i, best);
                jOptimal = j == best ? bestOptimal : is_optimal_input(i, j);
            }
            if (compare_outputs(i, j, best, jOptimal, bestOptimal) > 0) {
                best = j;
                bestOptimal = jOptimal;
            }
        }
        return best;
    }

    // best_output for bi_eval off, found by elimination instead of the scan.
    // Without the bidirectional step the comparison is a total preorder, so
    // the scan ends at the lowest-index best of slot 0 and the scanned slots;
    // elimination keeps, constraint by constraint from the top, the slots
    // with the fewest violations, in index order. bySlot holds the violation
    // pattern as input x constraint x slot; survivors has room for a row.
    int best_output_eliminating(int i, const int* bySlot, int* survivors)
    {
        const int* row = G + i * eval.NOutputs;
        int n = 0;
        // Slot 0 takes part whatever its entry, but a non-candidate there
        // loses to every scanned slot, which is a candidate.
        for (int j = 0; j < eval.NOutputs; ++j)
            if (row[j] >= 0 || (j == 0 && row[0] != -1))
                survivors[n++] = j;
        if (n == 0)
            return 0;
        for (int k = 0; n > 1 && k < eval.NConstraints; ++k) {
            const int* v = bySlot + (i * eval.NConstraints + rank.top(k)) * eval.NOutputs;
            // One pass: a new least count restarts the list of survivors.
            int least = v[survivors[0]];
            int kept = 1;
            for (int t = 1; t < n; ++t) {
                const int slot = survivors[t];
                if (v[slot] < least) {
                    least = v[slot];
                    kept = 0;
                }
                if (v[slot] == least)
                    survivors[kept++] = slot;
            }
            n = kept;
        }
        return survivors[0];
    }

    int is_better_input(int p, int q, int o)
    {
        if (const int presence = compare_presence(G[p * eval.NOutputs + o],
                                                  G[q * eval.NOutputs + o]))
            return presence;
        return compare_candidates(p, o, q, o);
    }

    int is_optimal_input(int i, int o)
    {
        for (int k = i % eval.NEquivalenceClasses; k < eval.NInputs;
             k += eval.NEquivalenceClasses) {
            if (k != i && is_better_input(k, i, o) > 0)
                return 0;
        }
        return 1;
    }

    int best_input(int i, int o)
    {
        int best = i % eval.NEquivalenceClasses;
        for (int k = best; k < eval.NInputs; k += eval.NEquivalenceClasses) {
            if (G[k * eval.NOutputs + o] < 0)
                continue;
            // Not strict: among equally good interpretations the last one wins.
            if (is_better_input(k, best, o) >= 0)
                best = k;
        }
        return best;
    }

private:
    // The existence test of the comparisons: only -1 marks a non-candidate
    // there; other negative counts take part like candidates.
    static int compare_presence(int aEntry, int bEntry)
    {
        if (aEntry != -1 && bEntry == -1)
            return 1;
        if (aEntry == -1 && bEntry != -1)
            return -1;
        return 0;
    }

    const Eval& eval;
    Ranking& rank;
    const int* V;
    const int* G;
};

#endif
