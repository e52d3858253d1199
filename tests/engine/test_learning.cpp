#include "engine/korvel_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/allocation_counter.h"
#include "engine/gaussian_spare.h"
#include "engine/ot_system.h"

namespace {

// A run on the tables of an OT system, as run() leaves them after reading.
struct Experiment {
    Korvelrun run;
    RunTables tables;

    Experiment(const OtSystem& s, std::int32_t seed)
    {
        run.NInputs = s.NInputs;
        run.NOutputs = s.NOutputs;
        run.NConstraints = s.NConstraints;
        run.NEquivalenceClasses = s.NEquivalenceClasses;
        run.bi_eval = s.bi_eval;
        run.NGenerations = 1;
        run.NObservations = 0;
        run.StepSize = 1;
        run.InitialValue = 100;
        run.Noise = 2.0;
        run.Plasticity = 0.01;
        run.random.state = seed;
        run.PrepareTables(tables);
        tables.generator = s.generator;
        tables.violations = s.violations;
        run.BuildViolationLayouts(tables);
    }
};

class Recording : public GenerationObserver {
public:
    int cancelAt = 0;   // generation whose start reports a cancel; 0: none
    std::vector<int> begun;
    std::vector<std::vector<double>> lines;
    std::vector<int> linesPerGeneration;
    std::vector<std::vector<int>> corpora;

    bool begin_generation(int g) override
    {
        begun.push_back(g);
        if (g == cancelAt)
            return false;
        linesPerGeneration.push_back(0);
        return true;
    }
    void ranking_line(const std::vector<double>& values) override
    {
        lines.push_back(values);
        ++linesPerGeneration.back();
    }
    void end_generation(const std::vector<int>& generator) override
    {
        corpora.push_back(generator);
    }
};

// The generation loop written out plainly: the literal walk of
// RandomCandidate, the full sort and the evaluation spelled out from its
// rules, with the learning steps and production spelled out. The engine's loop must give the same draws and
// the same numbers to the last bit.
void plain_generations(Korvelrun& run, RunTables& t, Recording& out)
{
    auto best_output = [&](int i) {
        return plain_best_output(t.eval, i, t.ranking, t.violations, t.generator);
    };
    auto at = [&](int i, int j, int c) {
        return t.violations[(i * run.NOutputs + j) * run.NConstraints + c];
    };
    for (int g = 1; g <= run.NGenerations; ++g) {
        if (!out.begin_generation(g))
            return;
        run.InitializeGLA(t.values);
        long long total = 0;
        for (int entry : t.generator)
            total += entry >= 0 ? entry : 0;
        // An emptied corpus offers nothing to observe.
        const int observations = total > 0 ? run.NObservations : 0;
        for (int k = 0; k < observations; ++k) {
            run.RandomRanking(t.values, t.ranking);
            int observation[2];
            run.RandomCandidate(observation, t.generator);
            const int i = observation[0];
            const int o = observation[1];
            const int w = best_output(i);
            for (int c = 0; c < run.NConstraints; ++c) {
                if (at(i, o, c) < at(i, w, c))
                    t.values[c] += run.Plasticity;
                if (at(i, w, c) < at(i, o, c))
                    t.values[c] -= run.Plasticity;
            }
            if (run.bi_learn) {
                const int b = plain_best_input(t.eval, i, o, t.ranking, t.violations, t.generator);
                for (int c = 0; c < run.NConstraints; ++c) {
                    if (at(i, o, c) < at(b, o, c))
                        t.values[c] += run.Plasticity;
                    if (at(b, o, c) < at(i, o, c))
                        t.values[c] -= run.Plasticity;
                }
            }
            if (!run.evolution && k % run.StepSize == 0)
                out.ranking_line(t.values);
        }
        if (run.evolution)
            out.ranking_line(t.values);
        std::vector<int> produced(t.generator.size());
        for (int i = 0; i < run.NInputs; ++i) {
            int n = 0;
            for (int j = 0; j < run.NOutputs; ++j) {
                const int entry = t.generator[i * run.NOutputs + j];
                produced[i * run.NOutputs + j] = entry == -1 ? -1 : 0;
                n += entry == -1 ? 0 : entry;
            }
            for (int token = 0; token < n; ++token) {
                run.RandomRanking(t.values, t.ranking);
                const int w = best_output(i);
                if (produced[i * run.NOutputs + w] >= 0)
                    ++produced[i * run.NOutputs + w];
            }
        }
        t.generator = produced;
        out.end_generation(t.generator);
    }
}

// The engine's loop or the plain one, from a known start of the spare.
Recording run_loop(Experiment& e, bool plain)
{
    Recording out;
    clear_gaussian_spare();
    if (plain)
        plain_generations(e.run, e.tables, out);
    else
        e.run.RunGenerations(e.tables, out);
    return out;
}

// Only -1 and counts, what a GEN file normally holds, unless the entries
// below -1 that a GEN file may also hold are asked for: the scans pass over
// them, the comparisons count them as present, and production adds them to
// the input's token count.
OtSystem learning_system(bool biEval, int seed, bool belowMinusOne = false, int constraints = 4)
{
    std::mt19937 rng(seed);
    OtSystem s = random_system(rng, 6, 4, constraints, 2, biEval);
    if (!belowMinusOne)
        for (int& entry : s.generator)
            entry = entry < -1 ? 1 : entry;
    return s;
}

struct Settings {
    std::string name;
    bool biEval;
    bool biLearn;
    bool evolution;
    int generations;
    int observations;
    int stepSize;
    double noise = 2.0;   // 0 leaves selection points equal to the values: ties
    bool belowMinusOne = false;
    // Enough constraints for the ranking to split off a band of high keys
    // and for the deviates to come in more than one batch; or none, or one.
    int constraints = 4;
    double initialValue = 100;
};

void PrintTo(const Settings& c, std::ostream* out)
{
    *out << c.name;
}

class GenerationLoopTest : public ::testing::TestWithParam<Settings> {
protected:
    Recording run_engine(bool plain)
    {
        const Settings& p = GetParam();
        Experiment e(learning_system(p.biEval, 5, p.belowMinusOne, p.constraints), -20241214);
        e.run.InitialValue = p.initialValue;
        e.run.bi_learn = p.biLearn;
        e.run.evolution = p.evolution;
        e.run.NGenerations = p.generations;
        e.run.NObservations = p.observations;
        e.run.StepSize = p.stepSize;
        e.run.Noise = p.noise;
        return run_loop(e, plain);
    }
};

} // namespace

TEST_P(GenerationLoopTest, MatchesThePlainProcedureBitForBit)
{
    const Recording engine = run_engine(false);
    const Recording plain = run_engine(true);
    EXPECT_EQ(engine.lines, plain.lines);
    EXPECT_EQ(engine.corpora, plain.corpora);
    EXPECT_EQ(engine.linesPerGeneration, plain.linesPerGeneration);
}

TEST_P(GenerationLoopTest, SameSeedGivesTheSameRun)
{
    const Recording first = run_engine(false);
    const Recording second = run_engine(false);
    EXPECT_EQ(first.lines, second.lines);
    EXPECT_EQ(first.corpora, second.corpora);
    ASSERT_EQ(static_cast<int>(first.corpora.size()), GetParam().generations);
}

INSTANTIATE_TEST_SUITE_P(
    Experiments, GenerationLoopTest,
    ::testing::Values(Settings{"Learning", false, false, false, 1, 2000, 7},
                      Settings{"LearningBidirectional", true, true, false, 1, 2000, 100},
                      Settings{"Evolution", false, false, true, 4, 500, 0},
                      Settings{"EvolutionBiEvalOnly", true, false, true, 3, 500, 0},
                      Settings{"EvolutionBiLearnOnly", false, true, true, 3, 500, 0},
                      Settings{"EvolutionBidirectional", true, true, true, 3, 500, 0},
                      Settings{"NoObservations", true, true, true, 2, 0, 0},
                      Settings{"TiedSelectionPoints", false, false, true, 3, 300, 0, 0.0},
                      Settings{"TiedSelectionPointsBidirectional", true, true, true, 3, 300, 0,
                               0.0},
                      Settings{"EntriesBelowMinusOne", false, false, true, 3, 500, 0, 2.0, true},
                      Settings{"EntriesBelowMinusOneBidirectional", true, true, true, 3, 500, 0,
                               2.0, true},
                      Settings{"ManyConstraints", false, false, true, 3, 1500, 0, 2.0, false, 70},
                      Settings{"ManyConstraintsBidirectional", true, true, true, 2, 800, 0, 2.0,
                               false, 70},
                      Settings{"ManyConstraintsTied", false, false, true, 2, 300, 0, 0.0, false,
                               70},
                      Settings{"ManyConstraintsSmallNoise", false, false, true, 2, 2000, 0, 0.01,
                               false, 30},
                      // Values so large that the noise vanishes in them: every
                      // selection point ties with every other.
                      Settings{"HugeValues", false, false, true, 2, 300, 0, 2.0, false, 30, 1e300},
                      Settings{"HugeNegativeValuesBidirectional", true, true, true, 2, 300, 0, 2.0,
                               false, 30, -1e300},
                      Settings{"OneConstraint", false, false, true, 3, 500, 0, 2.0, false, 1},
                      Settings{"NoConstraints", true, true, true, 3, 200, 0, 2.0, false, 0}),
    [](const ::testing::TestParamInfo<Settings>& info) { return info.param.name; });

// A line after every observation index k (from 0) with k mod StepSize 0 in
// a learning experiment; one per generation in an evolution experiment,
// where StepSize is never consulted.
TEST(GenerationLoop, WritesRankingLinesWhereTheExperimentTypeAsks)
{
    struct Case {
        bool evolution;
        int generations;
        int observations;
        int stepSize;
        std::vector<int> linesPerGeneration;
    };
    const Case cases[] = {
        {false, 1, 250, 100, {3}},
        {false, 1, 20000, 100, {200}},
        {false, 1, 100, 100, {1}},
        {false, 1, 101, 100, {2}},
        {false, 2, 5, 1, {5, 5}},
        {false, 1, 0, 0, {0}},
        {true, 3, 50, 0, {1, 1, 1}},
        {true, 2, 0, 0, {1, 1}},
    };
    std::mt19937 rng(3);
    const OtSystem s = random_system(rng, 3, 3, 2, 1, false);
    for (const Case& c : cases) {
        Experiment e(s, -5);
        e.run.evolution = c.evolution;
        e.run.NGenerations = c.generations;
        e.run.NObservations = c.observations;
        e.run.StepSize = c.stepSize;
        Recording out;
        e.run.RunGenerations(e.tables, out);
        EXPECT_EQ(out.linesPerGeneration, c.linesPerGeneration)
            << (c.evolution ? "evolution" : "learning") << " with " << c.observations
            << " observations";
        EXPECT_EQ(static_cast<int>(out.corpora.size()), c.generations);
    }
}

TEST(GenerationLoop, FirstLineFollowsTheFirstObservation)
{
    OtSystem s;
    s.NOutputs = 2;
    s.NConstraints = 1;
    s.generator = {0, 4};          // every observation is slot 1
    s.violations = {0, 1};         // which slot 0 always beats
    Experiment e(s, -9);
    e.run.NObservations = 3;
    e.run.StepSize = 2;
    Recording out;
    e.run.RunGenerations(e.tables, out);
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0], (std::vector<double>{100 - 0.01}));
    EXPECT_EQ(out.lines[1], (std::vector<double>{100 - 0.01 - 0.01 - 0.01}));
}

TEST(GenerationLoop, CancelAtTheStartOfAGenerationDoesNoneOfItsWork)
{
    std::mt19937 rng(9);
    Experiment e(random_system(rng, 3, 3, 2, 1, false), -77);
    e.run.evolution = true;
    e.run.NGenerations = 5;
    e.run.NObservations = 10;
    Recording out;
    out.cancelAt = 3;
    e.run.RunGenerations(e.tables, out);
    EXPECT_EQ(out.begun, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(out.lines.size(), 2u);
    ASSERT_EQ(out.corpora.size(), 2u);
    EXPECT_EQ(e.tables.generator, out.corpora.back());
}

TEST(GenerationLoop, WithoutObservationsEveryGenerationKeepsTheInitialValues)
{
    std::mt19937 rng(4);
    const OtSystem s = learning_system(false, 8);
    Experiment e(s, -13);
    e.run.evolution = true;
    e.run.NGenerations = 3;
    e.run.InitialValue = 42.5;
    Recording out;
    e.run.RunGenerations(e.tables, out);
    for (const std::vector<double>& line : out.lines)
        EXPECT_EQ(line, std::vector<double>(4, 42.5));
    ASSERT_EQ(out.corpora.size(), 3u);
    EXPECT_NE(out.corpora[0], s.generator) << "production still runs";
}

// Under bidirectional evaluation input 0 cannot produce slot 1, which input
// 1 interprets better (an entry below -1 is present there but holds no
// token), so its tokens go to slot 0, no candidate, and are dropped: the
// first generation empties the corpus. The later
// generations learn from nothing: no draw for an observation, the initial
// values kept, and the run goes on to its last generation.
TEST(GenerationLoop, AnEmptiedCorpusIsNotLearnedFromAndDrawsNothing)
{
    OtSystem s = non_candidate_winner_system(true);
    s.generator = {-1, 3, -1, -2};
    auto run_generations = [&](int generations, bool plain) {
        Experiment e(s, -31);
        e.run.evolution = true;
        e.run.NGenerations = generations;
        e.run.NObservations = 10;
        const Recording out = run_loop(e, plain);
        // A new object's first deviate from -1 is the spare, if one was left.
        NRRandom next;
        next.state = -1;
        return std::make_pair(out, std::make_pair(e.run.random.state, next.gasdev()));
    };
    const auto first = run_generations(1, false);
    const auto three = run_generations(3, false);
    const Recording& out = three.first;
    ASSERT_EQ(out.corpora.size(), 3u);
    EXPECT_EQ(out.corpora[0], (std::vector<int>{-1, 0, -1, 0}));
    EXPECT_NE(out.lines[0], std::vector<double>{100}) << "the first generation learns";
    EXPECT_EQ(out.lines[1], std::vector<double>{100});
    EXPECT_EQ(out.lines[2], std::vector<double>{100});
    EXPECT_EQ(three.second, first.second) << "nothing was drawn after the first generation";
    const auto plain = run_generations(3, true);
    EXPECT_EQ(out.lines, plain.first.lines);
    EXPECT_EQ(out.corpora, plain.first.corpora);
}

TEST(GenerationLoop, AllocatesNothingOnceStarted)
{
    class Silent : public GenerationObserver {
    public:
        bool begin_generation(int) override { return true; }
        void ranking_line(const std::vector<double>&) override {}
        void end_generation(const std::vector<int>&) override {}
    } silent;
    for (bool bidirectional : {false, true}) {
        Experiment e(learning_system(bidirectional, 6), -3);
        e.run.bi_learn = bidirectional;
        e.run.NGenerations = 3;
        e.run.NObservations = 3000;
        e.run.StepSize = 10;
        allocation_counter::start();
        e.run.RunGenerations(e.tables, silent);
        allocation_counter::stop();
        EXPECT_EQ(allocation_counter::allocations(), 0)
            << (bidirectional ? "bidirectional" : "unidirectional");
    }
}

// The GLA steps: observed form against the learner's winner, and observed
// input against the best interpretation of the observed output.
TEST(LearningStep, MovesEachConstraintBySignOfTheViolationDifference)
{
    struct Case {
        std::vector<int> observed;
        std::vector<int> rival;
        std::vector<int> steps;   // in units of Plasticity
    };
    const Case cases[] = {
        {{1, 0}, {0, 2}, {-1, 1}},            // the constraint comparison example
        {{0, 3, 2}, {0, 3, 2}, {0, 0, 0}},    // the same violations: no change
        {{5, 0, 1}, {1, 9, 1}, {-1, 1, 0}},   // size of the difference does not matter
        // Counts at the ends of int, whose difference int cannot hold.
        {{2147483647, -2147483647 - 1, 7}, {-2147483647 - 1, 2147483647, 7}, {-1, 1, 0}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.observed.size());
        Korvelrun run;
        run.NConstraints = n;
        run.Plasticity = 0.25;
        // Unidirectional: one input, slot 0 observed, slot 1 the winner.
        run.NOutputs = 2;
        std::vector<int> pattern = c.observed;
        pattern.insert(pattern.end(), c.rival.begin(), c.rival.end());
        std::vector<double> values(n, 10.0);
        run.LearnUnidirectional(values, pattern, 0, 0, 1);
        // Bidirectional: one slot, input 0 observed, input 1 its best reading.
        run.NOutputs = 1;
        std::vector<double> biValues(n, 10.0);
        run.LearnBidirectional(biValues, pattern, 0, 0, 1);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(values[k], 10.0 + 0.25 * c.steps[k]) << "constraint " << k;
            EXPECT_EQ(biValues[k], 10.0 + 0.25 * c.steps[k]) << "constraint " << k;
        }
    }
}

// A constraint the step leaves alone keeps its value to the last bit,
// whatever the value's sign.
TEST(LearningStep, LeavesTiedConstraintsExactlyAsTheyWere)
{
    Korvelrun run;
    run.NConstraints = 3;
    run.NOutputs = 2;
    run.Plasticity = 0.5;
    const std::vector<int> pattern = {1, 1, 1, 1, 1, 1};
    std::vector<double> values = {-0.0, 0.0, -3.25};
    run.LearnUnidirectional(values, pattern, 0, 0, 1);
    EXPECT_TRUE(std::signbit(values[0]));
    EXPECT_FALSE(std::signbit(values[1]));
    EXPECT_EQ(values[2], -3.25);
}

// Input 0's tokens all show slot 1; the learner, ranking constraint 0 on
// top, prefers slot 0. Input 1 reads slot 1 better than input 0 under that
// ranking but not once constraint 1 is on top. The bidirectional step must
// use the observation's own ranking even though the first step has just
// lifted constraint 1 above constraint 0.
TEST(LearningStep, BothStepsShareTheObservationsRanking)
{
    OtSystem s;
    s.NInputs = 2;
    s.NOutputs = 2;
    s.NConstraints = 2;
    s.generator = {0, 5, -1, 0};
    s.violations = {0, 1, 1, 0,     // input 0: slot 0, slot 1
                    0, 0, 0, 1};    // input 1: slot 0, slot 1
    Experiment e(s, -8);
    e.run.Noise = 1e-6;
    e.run.bi_learn = true;
    e.tables.values = {100.0, 99.99};
    e.run.BuildCumulativeTokens(e.tables.generator, e.tables.cumulativeTokens);
    e.run.LearnObservation(e.tables);
    EXPECT_EQ(e.tables.values[0], 100.0 - 0.01 - 0.01);
    EXPECT_EQ(e.tables.values[1], 99.99 + 0.01 + 0.01);

    // Without bidirectional learning only the first step happens, and an
    // observation the learner already produces changes nothing.
    e.run.bi_learn = false;
    e.tables.values = {100.0, 99.99};
    e.run.LearnObservation(e.tables);
    EXPECT_EQ(e.tables.values, (std::vector<double>{100.0 - 0.01, 99.99 + 0.01}));
    e.tables.values = {0.0, 50.0};
    e.run.bi_learn = true;
    e.tables.violations[6] = 2;   // input 1 now reads slot 1 worse than input 0
    e.tables.violations[7] = 0;
    e.run.BuildViolationLayouts(e.tables);
    e.run.LearnObservation(e.tables);
    EXPECT_EQ(e.tables.values, (std::vector<double>{0.0, 50.0}));
}

// The walk: the first slot whose running sum exceeds u x total. At an exact
// boundary the token belongs to the next slot with tokens.
TEST(RandomCandidate, WalksToTheFirstSlotPastTheTarget)
{
    struct Case {
        float u;
        int input;
        int slot;
    };
    const Case cases[] = {
        {0.25f, 0, 0},         // target 1
        {0.49999997f, 0, 0},   // just below 2
        {0.5f, 1, 1},          // target exactly 2: past -1 and 0
        {0.99999988f, 1, 1},
        {static_cast<float>(1.0 / 2147483647), 0, 0},
    };
    OtSystem s;
    s.NInputs = 2;
    s.NOutputs = 2;
    s.generator = {2, -1, 0, 2};
    Experiment e(s, -1);
    e.run.BuildCumulativeTokens(e.tables.generator, e.tables.cumulativeTokens);
    for (const Case& c : cases) {
        int walked[2] = {-9, -9};
        int searched[2] = {-9, -9};
        e.run.CandidateAt(c.u, walked, e.tables.generator);
        e.run.CandidateFromSums(c.u, searched, e.tables.cumulativeTokens);
        EXPECT_EQ(walked[0], c.input) << "u " << c.u;
        EXPECT_EQ(walked[1], c.slot) << "u " << c.u;
        EXPECT_EQ(searched[0], c.input) << "u " << c.u;
        EXPECT_EQ(searched[1], c.slot) << "u " << c.u;
    }
}

TEST(RandomCandidate, EmptyCorpusAlwaysGivesInputZeroSlotZero)
{
    OtSystem s;
    s.NInputs = 2;
    s.NOutputs = 3;
    s.generator = {-1, 0, -2, 0, -1, 0};
    Experiment e(s, -1);
    e.run.BuildCumulativeTokens(e.tables.generator, e.tables.cumulativeTokens);
    for (float u : {0.1f, 0.5f, 0.99999988f}) {
        int walked[2] = {-9, -9};
        int searched[2] = {-9, -9};
        e.run.CandidateAt(u, walked, e.tables.generator);
        e.run.CandidateFromSums(u, searched, e.tables.cumulativeTokens);
        EXPECT_EQ(walked[0], 0);
        EXPECT_EQ(walked[1], 0);
        EXPECT_EQ(searched[0], 0);
        EXPECT_EQ(searched[1], 0);
    }
}

// The search through the running sums replaces the literal walk, so both
// must agree for every u that ran1 can give, and in particular where
// u x total rounds onto or next to the end of a slot.
TEST(RandomCandidate, SearchAgreesWithTheWalkAtEverySlotBoundary)
{
    std::mt19937 rng(17);
    std::vector<std::vector<int>> corpora = {
        {2, -1, 0, 3, 1, 0},
        {1000000007, -2, 1, 2147483647, 5, -1},   // a total beyond int
        {0, 0, 0, 1, 0, 0},
        {7, 7, 7, 7, 7, 7},
    };
    std::uniform_int_distribution<int> count(-1, 40);
    for (int k = 0; k < 20; ++k) {
        std::vector<int> corpus(6);
        for (int& entry : corpus)
            entry = count(rng) < 5 ? count(rng) % 3 - 1 : count(rng) * 1234567;
        corpora.push_back(corpus);
    }
    for (const std::vector<int>& corpus : corpora) {
        OtSystem s;
        s.NInputs = 2;
        s.NOutputs = 3;
        s.generator = corpus;
        Experiment e(s, -1);
        e.run.BuildCumulativeTokens(e.tables.generator, e.tables.cumulativeTokens);
        const double total = static_cast<double>(e.tables.cumulativeTokens.back());
        std::vector<float> us = {static_cast<float>(1.0 / 2147483647), 0.99999988f};
        for (double sum : e.tables.cumulativeTokens) {
            float u = static_cast<float>(sum / total);
            for (int step = 0; step < 4; ++step)
                u = std::nextafter(u, 0.0f);
            for (int step = 0; step < 9; ++step, u = std::nextafter(u, 1.0f))
                if (u > 0.0f && u < 1.0f)
                    us.push_back(u);
        }
        for (float u : us) {
            int walked[2];
            int searched[2];
            e.run.CandidateAt(u, walked, e.tables.generator);
            e.run.CandidateFromSums(u, searched, e.tables.cumulativeTokens);
            ASSERT_EQ(walked[0], searched[0]) << "u " << u;
            ASSERT_EQ(walked[1], searched[1]) << "u " << u;
        }
    }
}

TEST(RandomCandidate, DrawsOneUniformNumberPerObservation)
{
    OtSystem s;
    s.NInputs = 3;
    s.NOutputs = 2;
    s.generator = {1, 2, 3, 4, 5, 6};
    Experiment e(s, -2718);
    std::vector<int> drawn(400);
    for (int k = 0; k < 200; ++k)
        e.run.RandomCandidate(&drawn[2 * k], e.tables.generator);
    // The shuffle table is shared by every object, so the twin draws after.
    NRRandom twin;
    twin.state = -2718;
    for (int k = 0; k < 200; ++k) {
        int expected[2];
        e.run.CandidateAt(twin.ran1(), expected, e.tables.generator);
        ASSERT_EQ(drawn[2 * k], expected[0]);
        ASSERT_EQ(drawn[2 * k + 1], expected[1]);
    }
}

// Each input produces its own token count, less the tokens won by a
// non-candidate slot, so the corpus never grows; non-candidates stay -1.
TEST(Production, NeverGrowsTheCorpus)
{
    for (bool biEval : {false, true}) {
        std::mt19937 rng(biEval ? 21 : 22);
        OtSystem s = random_system(rng, 8, 5, 3, 3, biEval);
        for (int& entry : s.generator)
            entry = entry < -1 ? 2 : entry;
        for (int j = 0; j < 5; ++j)   // an input with no token at all
            s.generator[j] = j % 2 == 0 ? 0 : -1;
        Experiment e(s, -606);
        e.run.Noise = 5.0;
        std::vector<int> previous = s.generator;
        for (int generation = 0; generation < 6; ++generation) {
            e.run.ProduceCorpus(e.tables);
            for (int i = 0; i < s.NInputs; ++i) {
                int before = 0;
                int after = 0;
                for (int j = 0; j < s.NOutputs; ++j) {
                    const int k = i * s.NOutputs + j;
                    EXPECT_EQ(e.tables.generator[k] == -1, s.generator[k] == -1);
                    before += std::max(previous[k], 0);
                    after += std::max(e.tables.generator[k], 0);
                }
                // Without bidirectional evaluation a candidate always beats a
                // non-candidate, so nothing is dropped.
                if (biEval)
                    EXPECT_LE(after, before) << "input " << i;
                else
                    EXPECT_EQ(after, before) << "input " << i;
            }
            for (int j = 0; j < 5; ++j)
                EXPECT_EQ(e.tables.generator[j], j % 2 == 0 ? 0 : -1);
            EXPECT_EQ(e.tables.produced, std::vector<int>(s.generator.size(), 0));
            previous = e.tables.generator;
        }
    }
}

TEST(Production, DropsTokensWonByANonCandidate)
{
    // With bidirectional evaluation input 0's winner is slot 0, which is no
    // candidate: all its tokens are lost. Input 1 keeps its slot.
    const OtSystem s = non_candidate_winner_system(true);
    Experiment e(s, -4);
    e.run.ProduceCorpus(e.tables);
    EXPECT_EQ(e.tables.generator, (std::vector<int>{-1, 0, -1, 2}));
}
