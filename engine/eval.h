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
};

#endif
