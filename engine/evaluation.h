#ifndef KORVEL_ENGINE_EVALUATION_H
#define KORVEL_ENGINE_EVALUATION_H

#include <algorithm>
#include <vector>

#include "engine/eval.h"

// A ranking held as a table, lowest constraint first, read from the top.
struct ListedRanking {
    const int* ranking;
    int size;
    int top(int k) const { return ranking[size - 1 - k]; }
};

// Where the violations of (input i, slot j, constraint c) stand in a table:
// i x inputStride + j x slotStride + c x constraintStride. The same numbers
// can be held in whichever order puts the entries compared together next
// to each other.
struct ViolationLayout {
    const int* table;
    int inputStride;
    int slotStride;
    int constraintStride;

    // The violation pattern's own order: input x slot x constraint.
    static ViolationLayout by_candidate(const int* table, const Eval& e)
    {
        return {table, e.NOutputs * e.NConstraints, e.NConstraints, 1};
    }
    // input x constraint x slot: the slots of one input side by side.
    static ViolationLayout by_slot(const int* table, const Eval& e)
    {
        return {table, e.NConstraints * e.NOutputs, 1, e.NOutputs};
    }
    // slot x constraint x input: the inputs of one slot side by side.
    static ViolationLayout by_input(const int* table, const Eval& e)
    {
        return {table, 1, e.NConstraints * e.NInputs, e.NInputs};
    }
    const int* at(int i, int j) const { return table + i * inputStride + j * slotStride; }
};

// Whether one table of violations, entries of 4 bytes, exceeds what the
// caches close to the processor hold, so that each row read is a wait for
// memory unless it was asked for ahead.
inline bool violations_outgrow_caches(const Eval& e)
{
    constexpr long long kFetchAheadFrom = 65536;
    return static_cast<long long>(e.NInputs) * e.NOutputs * e.NConstraints >= kFetchAheadFrom;
}

// Asks for n entries side by side, a 64-byte line at a time, without
// waiting for them.
inline void fetch_ahead(const int* entries, int n)
{
    constexpr int kEntriesPerLine = 16;
    for (int k = 0; k < n; k += kEntriesPerLine)
        __builtin_prefetch(entries + k);
}

// The OT evaluation over any ranking that can name its k-th highest
// constraint (k = 0 the highest). Eval answers through a listed ranking;
// the generation loop through one that sorts only as far as a decision
// needs, so both share every rule here. Comparisons among the slots of one
// input read the outputs layout, those among the inputs of one slot the
// inputs layout.
template <class Ranking>
class Evaluation {
public:
    Evaluation(const Eval& fields, Ranking& ranking, const std::vector<int>& violations,
               const std::vector<int>& generator)
        : Evaluation(fields, ranking, ViolationLayout::by_candidate(violations.data(), fields),
                     ViolationLayout::by_candidate(violations.data(), fields), generator)
    {
    }
    Evaluation(const Eval& fields, Ranking& ranking, ViolationLayout outputsLayout,
               ViolationLayout inputsLayout, const std::vector<int>& generator)
        : eval(fields), rank(ranking), outputs(outputsLayout), inputs(inputsLayout),
          G(generator.data())
    {
    }

    // +1 when x has fewer violations than y on the highest-ranked constraint
    // where they differ, -1 for the reverse, 0 if none. x and y point at
    // constraint 0 of two candidates; stride steps from one constraint to
    // the next.
    int compare_candidates(const int* x, const int* y, int stride)
    {
        // The scans compare their first entry with itself; that needs no
        // ranking at all, and reading it to the bottom would sort it whole.
        if (x == y)
            return 0;
        for (int k = 0; k < eval.NConstraints; ++k) {
            const int c = rank.top(k) * stride;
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
        return compare_candidates(outputs.at(i, a), outputs.at(i, b), outputs.constraintStride);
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
    // at most once and carried along with the best. It is asked only where
    // it can change the outcome: the bidirectional step decides wherever
    // the two answers differ, so against a best that is optimal only an
    // optimal slot that also wins on the rest can replace it, and against
    // one that is not, a slot that wins on the rest replaces it whatever
    // its own answer.
    int best_output(int i)
    {
        int best = 0;
        int bestOptimal = -1;   // not yet asked
        const int* row = G + i * eval.NOutputs;
        for (int j = 0; j < eval.NOutputs; ++j) {
            if (row[j] < 0)
                continue;
            if (!eval.bi_eval) {
                if (compare_outputs(i, j, best, 0, 0) > 0)
                    best = j;
                continue;
            }
            if (j == best)
                continue;   // a slot never beats itself
            if (bestOptimal < 0)
                bestOptimal = is_optimal_input(i, best);
            const bool winsOnTheRest = compare_outputs(i, j, best, 0, 0) > 0;
            if (bestOptimal == 1) {
                if (winsOnTheRest && is_optimal_input(i, j))
                    best = j;
            } else if (winsOnTheRest) {
                best = j;
                bestOptimal = -1;
            } else if (is_optimal_input(i, j)) {
                best = j;
                bestOptimal = 1;
            }
        }
        return best;
    }

    // best_output for bi_eval off, found by elimination instead of the scan.
    // Without the bidirectional step the comparison is a total preorder, so
    // the scan ends at the lowest-index best of slot 0 and the scanned slots;
    // elimination keeps, constraint by constraint from the top, the slots
    // with the fewest violations, in index order. survivors has room for a row.
    int best_output_eliminating(int i, int* survivors)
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
        // In a table too large for the nearer caches each constraint's row
        // is a wait for memory; the rows of the next constraints are known
        // from the ranking alone, so they are fetched while this one is read.
        const bool fetchAhead = n > 1 && outgrows_caches(outputs);
        if (fetchAhead)
            for (int k = 0; k < kRowsAhead && k < eval.NConstraints; ++k)
                fetch_row(i, rank.top(k));
        for (int k = 0; n > 1 && k < eval.NConstraints; ++k) {
            if (fetchAhead && k + kRowsAhead < eval.NConstraints)
                fetch_row(i, rank.top(k + kRowsAhead));
            const int* v = outputs.at(i, 0) + rank.top(k) * outputs.constraintStride;
            const int step = outputs.slotStride;
            n = many_survivors(n) ? keep_least_in_two_passes(v, step, survivors, n)
                                  : keep_least_in_one_pass(v, step, survivors, n);
        }
        return survivors[0];
    }

    int is_better_input(int p, int q, int o)
    {
        if (const int presence = compare_presence(G[p * eval.NOutputs + o],
                                                  G[q * eval.NOutputs + o]))
            return presence;
        return compare_candidates(inputs.at(p, o), inputs.at(q, o), inputs.constraintStride);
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
    static constexpr int kRowsAhead = 2;

    // Rows are fetched ahead only where a row's slots lie side by side.
    bool outgrows_caches(const ViolationLayout& layout) const
    {
        return layout.slotStride == 1 && violations_outgrow_caches(eval);
    }

    void fetch_row(int i, int c) const
    {
        fetch_ahead(outputs.at(i, 0) + c * outputs.constraintStride, eval.NOutputs);
    }

    // Elimination's two ways to keep, in order, the survivors whose count
    // in v (slot s at v[s x step]) is least; each returns how many remain.
    // Among many slots the branches of the single pass, which no processor
    // could predict, cost more than a second pass; among few, less.
    static bool many_survivors(int n) { return n > 16; }

    // A new least count restarts the list of survivors.
    static int keep_least_in_one_pass(const int* v, int step, int* survivors, int n)
    {
        int least = v[survivors[0] * step];
        int kept = 1;
        for (int t = 1; t < n; ++t) {
            const int slot = survivors[t];
            const int count = v[slot * step];
            if (count < least) {
                least = count;
                kept = 0;
            }
            if (count == least)
                survivors[kept++] = slot;
        }
        return kept;
    }

    // The least count first, then the survivors that have it, without a
    // branch on the counts. A slot is written back no further on than it
    // was read, so the list is compacted in place.
    static int keep_least_in_two_passes(const int* v, int step, int* survivors, int n)
    {
        int least = v[survivors[0] * step];
        for (int t = 1; t < n; ++t)
            least = std::min(least, v[survivors[t] * step]);
        int kept = 0;
        for (int t = 0; t < n; ++t) {
            const int slot = survivors[t];
            survivors[kept] = slot;
            kept += v[slot * step] == least;
        }
        return kept;
    }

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
    ViolationLayout outputs;
    ViolationLayout inputs;
    const int* G;
};

#endif
