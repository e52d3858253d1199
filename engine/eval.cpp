/*
 * Answers Eval's five queries by wrapping the ranking vector as a ListedRanking and building a
 * fresh Evaluation over it for each call. Both violation layouts are the candidate order, input x
 * slot x constraint, so these answers follow the same rules as the generation loop. The vectors
 * are only read, and the ranking's last entry counts as its highest constraint.
 */
#include "engine/eval.h"

#include "engine/evaluation.h"

namespace {

Evaluation<ListedRanking> evaluation(const Eval& eval, ListedRanking& listed,
                                     const std::vector<int>& violations,
                                     const std::vector<int>& generator)
{
    return Evaluation<ListedRanking>(eval, listed, violations, generator);
}

ListedRanking listed(const std::vector<int>& ranking)
{
    // No copy is made: the view points into the caller's vector, which must stay unchanged while
    // the call runs. For ranking {4, 1, 7}, top(0) gives 7.
    return ListedRanking{ranking.data(), static_cast<int>(ranking.size())};
}

} // namespace

int Eval::IsBetterOutput(int i, int a, int b, const std::vector<int>& ranking,
                         const std::vector<int>& violations, const std::vector<int>& generator)
{
    // A named variable is needed because Evaluation keeps a non-const reference to its ranking,
    // which a temporary could not bind.
    ListedRanking r = listed(ranking);
    return evaluation(*this, r, violations, generator).is_better_output(i, a, b);
}

int Eval::BestOutput(int i, const std::vector<int>& ranking, const std::vector<int>& violations,
                     const std::vector<int>& generator)
{
    ListedRanking r = listed(ranking);
    return evaluation(*this, r, violations, generator).best_output(i);
}

int Eval::IsBetterInput(int p, int q, int o, const std::vector<int>& ranking,
                        const std::vector<int>& violations, const std::vector<int>& generator)
{
    ListedRanking r = listed(ranking);
    return evaluation(*this, r, violations, generator).is_better_input(p, q, o);
}

int Eval::IsOptimalInput(int i, int o, const std::vector<int>& ranking,
                         const std::vector<int>& violations, const std::vector<int>& generator)
{
    ListedRanking r = listed(ranking);
    return evaluation(*this, r, violations, generator).is_optimal_input(i, o);
}

int Eval::BestInput(int i, int o, const std::vector<int>& ranking,
                    const std::vector<int>& violations, const std::vector<int>& generator)
{
    ListedRanking r = listed(ranking);
    return evaluation(*this, r, violations, generator).best_input(i, o);
}
