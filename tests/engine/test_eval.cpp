#include "engine/eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/evaluation.h"
#include "engine/ot_system.h"

namespace {

// Two slots of one input: a violates constraint 0 once, b constraint 1 twice.
OtSystem two_constraint_system(std::vector<int> ranking)
{
    OtSystem s;
    s.NOutputs = 2;
    s.NConstraints = 2;
    s.generator = {1, 1};
    s.violations = {1, 0, 0, 2};
    s.ranking = std::move(ranking);
    return s;
}

OtSystem one_input(std::vector<int> row, std::vector<int> violations, int constraints)
{
    OtSystem s;
    s.NOutputs = static_cast<int>(row.size());
    s.NConstraints = constraints;
    s.generator = std::move(row);
    s.violations = std::move(violations);
    s.ranking = identity_ranking(constraints);
    return s;
}

int literal_best_output(const OtSystem& s, int i)
{
    return plain_best_output(s.eval(), i, s.ranking, s.violations, s.generator);
}

} // namespace

TEST(Eval, HighestRankedDifferingConstraintDecides)
{
    {
        OtSystem s = two_constraint_system({0, 1});
        Eval e = s.eval();
        EXPECT_EQ(e.IsBetterOutput(0, 0, 1, s.ranking, s.violations, s.generator), 1);
        EXPECT_EQ(e.IsBetterOutput(0, 1, 0, s.ranking, s.violations, s.generator), -1);
        EXPECT_EQ(s.best_output(0), 0);
    }
    {
        OtSystem s = two_constraint_system({1, 0});
        Eval e = s.eval();
        EXPECT_EQ(e.IsBetterOutput(0, 0, 1, s.ranking, s.violations, s.generator), -1);
        EXPECT_EQ(s.best_output(0), 1);
    }
    OtSystem none = two_constraint_system({});
    none.NConstraints = 0;
    none.violations.clear();
    Eval e = none.eval();
    EXPECT_EQ(e.IsBetterOutput(0, 0, 1, none.ranking, none.violations, none.generator), 0);
}

TEST(Eval, ComparisonsTreatOnlyMinusOneAsNonCandidate)
{
    // Slot a at -2 still counts as present against -1 and against a count.
    OtSystem s = one_input({-2, -1, 5}, {3, 0, 0}, 1);
    Eval e = s.eval();
    EXPECT_EQ(e.IsBetterOutput(0, 0, 1, s.ranking, s.violations, s.generator), 1);
    EXPECT_EQ(e.IsBetterOutput(0, 1, 0, s.ranking, s.violations, s.generator), -1);
    EXPECT_EQ(e.IsBetterOutput(0, 0, 2, s.ranking, s.violations, s.generator), -1);
    // Two non-candidates are compared on their violations.
    OtSystem twoMissing = one_input({-1, -1}, {2, 1}, 1);
    Eval e2 = twoMissing.eval();
    EXPECT_EQ(e2.IsBetterOutput(0, 1, 0, twoMissing.ranking, twoMissing.violations,
                                twoMissing.generator), 1);
}

struct BestOutputCase {
    std::string name;
    OtSystem system;
    int input;
    int expected;
};

void PrintTo(const BestOutputCase& c, std::ostream* out)
{
    *out << c.name;
}

class BestOutputTest : public ::testing::TestWithParam<BestOutputCase> {};

TEST_P(BestOutputTest, PicksTheWinner)
{
    const BestOutputCase& c = GetParam();
    EXPECT_EQ(c.system.best_output(c.input), c.expected);
    EXPECT_EQ(literal_best_output(c.system, c.input), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestOutputTest,
    ::testing::Values(
        // Equally good slots: replacement is strict, the lowest index wins.
        BestOutputCase{"TieGoesToLowestSlot", one_input({1, 1, 1}, {1, 0, 0}, 1), 0, 1},
        // Bidirectional evaluation picks slot 0 although it is no candidate:
        // input 0 is an optimal interpretation of slot 0 but not of slot 1.
        BestOutputCase{"NonCandidateWinsBidirectionally", non_candidate_winner_system(true), 0, 0},
        BestOutputCase{"CandidateWinsUnidirectionally", non_candidate_winner_system(false), 0, 1},
        BestOutputCase{"OtherInputUnaffected", non_candidate_winner_system(true), 1, 1},
        BestOutputCase{"AllSlotsMissing", one_input({-1, -1, -1}, {0, 1, 2}, 1), 0, 0},
        BestOutputCase{"NoConstraintsFirstPresentSlot", one_input({-1, -2, 0, 4}, {}, 0), 0, 2},
        BestOutputCase{"NoConstraintsSlotZeroPresent", one_input({3, 0, 4}, {}, 0), 0, 0},
        // The scan passes over -2, yet slot 1 loses to it: -2 is present in
        // the comparison.
        BestOutputCase{"EntryBelowMinusOneKeepsSlotZero", one_input({-2, 1}, {0, 1}, 1), 0, 0}),
    [](const ::testing::TestParamInfo<BestOutputCase>& info) { return info.param.name; });

TEST(Eval, EqualInputsGoToTheHighestIndexOfTheClass)
{
    OtSystem s;
    s.NInputs = 4;
    s.NEquivalenceClasses = 2;
    s.NConstraints = 1;
    s.generator = {1, 1, 1, 1};
    s.violations = {2, 2, 2, 2};
    s.ranking = {0};
    const int expected[] = {2, 3, 2, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.best_input(i, 0), expected[i]) << "input " << i;
    Eval e = s.eval();
    for (int i = 0; i < 4; ++i)   // equally good takes nothing from i
        EXPECT_EQ(e.IsOptimalInput(i, 0, s.ranking, s.violations, s.generator), 1);
}

TEST(Eval, ExistenceDecidesBetweenInterpretations)
{
    // Input 0 has no slot 0, input 1 has it with many violations.
    OtSystem s;
    s.NInputs = 2;
    s.NConstraints = 1;
    s.generator = {-1, 0};
    s.violations = {0, 5};
    s.ranking = {0};
    Eval e = s.eval();
    EXPECT_EQ(e.IsBetterInput(1, 0, 0, s.ranking, s.violations, s.generator), 1);
    EXPECT_EQ(e.IsOptimalInput(0, 0, s.ranking, s.violations, s.generator), 0);
    EXPECT_EQ(e.IsOptimalInput(1, 0, s.ranking, s.violations, s.generator), 1);
    EXPECT_EQ(s.best_input(0, 0), 1);
    EXPECT_EQ(s.best_input(1, 0), 1);
}

TEST(Eval, StrictlyBetterInputWinsOnlyOnTheRankingsTopDifference)
{
    // Input 1 beats input 0 at slot 0 on constraint 1 but loses on 0.
    OtSystem s;
    s.NInputs = 2;
    s.NConstraints = 2;
    s.generator = {4, 4};
    s.violations = {0, 1, 1, 0};
    s.ranking = {0, 1};   // constraint 1 highest
    Eval e = s.eval();
    EXPECT_EQ(e.IsOptimalInput(0, 0, s.ranking, s.violations, s.generator), 0);
    EXPECT_EQ(e.BestInput(0, 0, s.ranking, s.violations, s.generator), 1);
    s.ranking = {1, 0};
    e = s.eval();
    EXPECT_EQ(e.IsOptimalInput(0, 0, s.ranking, s.violations, s.generator), 1);
    EXPECT_EQ(e.BestInput(0, 0, s.ranking, s.violations, s.generator), 0);
    EXPECT_EQ(e.BestInput(1, 0, s.ranking, s.violations, s.generator), 0);
}

TEST(Eval, InputsAloneInTheirClassMakeBidirectionalEvaluationInert)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        OtSystem on = random_system(rng, 5, 6, 4, 5 + trial % 3, true);
        OtSystem off = on;
        off.bi_eval = false;
        Eval e = on.eval();
        for (int i = 0; i < on.NInputs; ++i) {
            EXPECT_EQ(on.best_output(i), off.best_output(i));
            for (int o = 0; o < on.NOutputs; ++o) {
                EXPECT_EQ(e.IsOptimalInput(i, o, on.ranking, on.violations, on.generator), 1);
                EXPECT_EQ(on.best_input(i, o), i);
            }
        }
    }
}

// Every answer of the five methods must be the rules' own, on systems with
// ties, non-candidates and entries below -1, with and without bidirectional
// evaluation. BestOutput asks IsOptimalInput once per slot instead of twice
// per comparison, which must not change its winner, including where
// bidirectional evaluation makes the comparison non-transitive.
TEST(Eval, AnswersAsTheRulesOnRandomSystems)
{
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 3000; ++trial) {
        const int inputs = 1 + trial % 7;
        const int outputs = 1 + (trial / 7) % 6;
        const int constraints = trial % 4;
        const int classes = 1 + trial % 3;
        const OtSystem s = random_system(rng, inputs, outputs, constraints, classes,
                                         trial % 5 != 0);
        Eval e = s.eval();
        const LiteralEval rules{e, s.ranking, s.violations, s.generator};
        for (int i = 0; i < inputs; ++i) {
            ASSERT_EQ(s.best_output(i), rules.best_output(i)) << "trial " << trial;
            for (int o = 0; o < outputs; ++o) {
                ASSERT_EQ(s.best_input(i, o), rules.best_input(i, o)) << "trial " << trial;
                ASSERT_EQ(e.IsOptimalInput(i, o, s.ranking, s.violations, s.generator),
                          rules.is_optimal_input(i, o))
                    << "trial " << trial;
                for (int b = 0; b < outputs; ++b)
                    ASSERT_EQ(e.IsBetterOutput(i, o, b, s.ranking, s.violations, s.generator),
                              rules.is_better_output(i, o, b))
                        << "trial " << trial;
                for (int q = 0; q < inputs; ++q)
                    ASSERT_EQ(e.IsBetterInput(i, q, o, s.ranking, s.violations, s.generator),
                              rules.is_better_input(i, q, o))
                        << "trial " << trial;
            }
        }
    }
}

// Without bidirectional evaluation the generation loop finds the winner by
// eliminating slots constraint by constraint; it must be the scan's winner,
// including the cases where slot 0 is no candidate or holds a count below -1,
// and rows long enough that many slots survive a constraint.
TEST(Eval, EliminationFindsTheScansWinner)
{
    std::mt19937 rng(99);
    for (int trial = 0; trial < 3000; ++trial) {
        const int inputs = 1 + trial % 5;
        const bool longRows = (trial / 45) % 2 == 1;
        const int outputs = longRows ? 14 + (trial / 5) % 86 : 1 + (trial / 5) % 9;
        const int constraints = trial % 6;
        OtSystem s = random_system(rng, inputs, outputs, constraints, 1, false);
        if (longRows) {
            // Counts spread widely, so that any slot, the last included, may
            // be the only one with the least count.
            std::uniform_int_distribution<int> count(0, 3 * outputs);
            for (int& v : s.violations)
                v = count(rng);
        }
        std::vector<int> bySlot(s.violations.size());
        Eval fields = s.eval();
        const ViolationLayout layout = ViolationLayout::by_slot(bySlot.data(), fields);
        for (int i = 0; i < inputs; ++i)
            for (int j = 0; j < outputs; ++j)
                for (int c = 0; c < constraints; ++c)
                    bySlot[i * layout.inputStride + j + c * layout.constraintStride] =
                        s.violations[(i * outputs + j) * constraints + c];
        std::vector<int> survivors(outputs);
        ListedRanking listed{s.ranking.data(), constraints};
        Evaluation<ListedRanking> evaluation(
            fields, listed, layout, ViolationLayout::by_candidate(s.violations.data(), fields),
            s.generator);
        for (int i = 0; i < inputs; ++i)
            ASSERT_EQ(evaluation.best_output_eliminating(i, survivors.data()),
                      literal_best_output(s, i))
                << "trial " << trial << " input " << i;
    }
}
