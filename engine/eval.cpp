#include "engine/eval.h"

namespace {

// The existence test of the comparisons: only -1 marks a non-candidate
// there; other negative counts take part like candidates.
int compare_presence(int aEntry, int bEntry)
{
    if (aEntry != -1 && bEntry == -1)
        return 1;
    if (aEntry == -1 && bEntry != -1)
        return -1;
    return 0;
}

} // namespace

int Eval::CompareCandidates(int xInput, int xSlot, int yInput, int ySlot,
                            const std::vector<int>& ranking, const std::vector<int>& violations)
{
    const int* x = violations.data() + (xInput * NOutputs + xSlot) * NConstraints;
    const int* y = violations.data() + (yInput * NOutputs + ySlot) * NConstraints;
    for (int k = NConstraints - 1; k >= 0; --k) {
        const int c = ranking[k];
        // Compared rather than subtracted: only the sign matters, and huge
        // counts from a star file must not overflow.
        if (y[c] > x[c])
            return 1;
        if (y[c] < x[c])
            return -1;
    }
    return 0;
}

int Eval::CompareOutputs(int i, int a, int b, int aOptimal, int bOptimal,
                         const std::vector<int>& ranking, const std::vector<int>& violations,
                         const std::vector<int>& generator)
{
    if (bi_eval && aOptimal != bOptimal)
        return aOptimal - bOptimal;
    if (const int presence = compare_presence(generator[i * NOutputs + a],
                                              generator[i * NOutputs + b]))
        return presence;
    return CompareCandidates(i, a, i, b, ranking, violations);
}

int Eval::IsBetterOutput(int i, int a, int b, const std::vector<int>& ranking,
                         const std::vector<int>& violations, const std::vector<int>& generator)
{
    int aOptimal = 0;
    int bOptimal = 0;
    if (bi_eval) {
        aOptimal = IsOptimalInput(i, a, ranking, violations, generator);
        bOptimal = IsOptimalInput(i, b, ranking, violations, generator);
    }
    return CompareOutputs(i, a, b, aOptimal, bOptimal, ranking, violations, generator);
}

int Eval::BestOutput(int i, const std::vector<int>& ranking, const std::vector<int>& violations,
                     const std::vector<int>& generator)
{
    // The tables and the ranking stay put during one call, so each slot's
    // IsOptimalInput answer is asked once and carried along with the best.
    int best = 0;
    int bestOptimal = -1;   // not yet asked
    const int* row = generator.data() + i * NOutputs;
    for (int j = 0; j < NOutputs; ++j) {
        if (row[j] < 0)
            continue;
        int jOptimal = 0;
        if (bi_eval) {
            if (bestOptimal < 0)
                bestOptimal = IsOptimalInput(i, best, ranking, violations, generator);
            jOptimal = j == best ? bestOptimal
                                 : IsOptimalInput(i, j, ranking, violations, generator);
        }
        if (CompareOutputs(i, j, best, jOptimal, bestOptimal, ranking, violations, generator) > 0) {
            best = j;
            bestOptimal = jOptimal;
        }
    }
    return best;
}

int Eval::IsBetterInput(int p, int q, int o, const std::vector<int>& ranking,
                        const std::vector<int>& violations, const std::vector<int>& generator)
{
    if (const int presence = compare_presence(generator[p * NOutputs + o],
                                              generator[q * NOutputs + o]))
        return presence;
    return CompareCandidates(p, o, q, o, ranking, violations);
}

int Eval::IsOptimalInput(int i, int o, const std::vector<int>& ranking,
                         const std::vector<int>& violations, const std::vector<int>& generator)
{
    for (int k = i % NEquivalenceClasses; k < NInputs; k += NEquivalenceClasses) {
        if (k != i && IsBetterInput(k, i, o, ranking, violations, generator) > 0)
            return 0;
    }
    return 1;
}

int Eval::BestInput(int i, int o, const std::vector<int>& ranking,
                    const std::vector<int>& violations, const std::vector<int>& generator)
{
    int best = i % NEquivalenceClasses;
    for (int k = best; k < NInputs; k += NEquivalenceClasses) {
        if (generator[k * NOutputs + o] < 0)
            continue;
        // Not strict: among equally good interpretations the last one wins.
        if (IsBetterInput(k, best, o, ranking, violations, generator) >= 0)
            best = k;
    }
    return best;
}
