#ifndef KORVEL_ENGINE_EVAL_H
#define KORVEL_ENGINE_EVAL_H

#include <vector>

// The OT evaluation of one run. A plain aggregate filled field by field; the
// tables come by reference and are never changed.
struct Eval {
    int NInputs;
    int NOutputs;
    int NConstraints;
    int NEquivalenceClasses;
    bool bi_eval;

    int IsBetterOutput(int i, int a, int b, const std::vector<int>& ranking,
                       const std::vector<int>& violations, const std::vector<int>& generator);
    int BestOutput(int i, const std::vector<int>& ranking, const std::vector<int>& violations,
                   const std::vector<int>& generator);
    int IsBetterInput(int p, int q, int o, const std::vector<int>& ranking,
                      const std::vector<int>& violations, const std::vector<int>& generator);
    int IsOptimalInput(int i, int o, const std::vector<int>& ranking,
                       const std::vector<int>& violations, const std::vector<int>& generator);
    int BestInput(int i, int o, const std::vector<int>& ranking,
                  const std::vector<int>& violations, const std::vector<int>& generator);

    // The comparison of two output slots of input i once the bidirectional
    // answers for a and b (IsOptimalInput, only consulted with bi_eval on)
    // are known; lets BestOutput ask IsOptimalInput once per slot.
    int CompareOutputs(int i, int a, int b, int aOptimal, int bOptimal,
                       const std::vector<int>& ranking, const std::vector<int>& violations,
                       const std::vector<int>& generator);
    // +1 when candidate x = (input, slot) has fewer violations than y on the
    // highest-ranked constraint where they differ, -1 for the reverse, 0 if none.
    int CompareCandidates(int xInput, int xSlot, int yInput, int ySlot,
                          const std::vector<int>& ranking, const std::vector<int>& violations);
};

#endif
