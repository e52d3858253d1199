#include "engine/korvel_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/gaussian_spare.h"
#include "engine/top_down_ranking.h"

namespace {

std::vector<int> sorted_by(const std::vector<double>& selectionPoints)
{
    Korvelrun run;
    run.NConstraints = static_cast<int>(selectionPoints.size());
    run.selectionPoints = selectionPoints;
    std::vector<int> ranking(selectionPoints.size());
    for (std::size_t c = 0; c < ranking.size(); ++c)
        ranking[c] = static_cast<int>(c);
    run.qzsort(ranking);
    return ranking;
}

struct SortCase {
    std::string name;
    std::vector<double> selectionPoints;
    std::vector<int> ranking;
};

void PrintTo(const SortCase& c, std::ostream* out)
{
    *out << c.name;
}

class QzsortTest : public ::testing::TestWithParam<SortCase> {};

} // namespace

// The order among equal selection points decides which constraint ranks
// higher, so these orders are results, not accidents.
TEST_P(QzsortTest, GivesTheExactOrder)
{
    EXPECT_EQ(sorted_by(GetParam().selectionPoints), GetParam().ranking);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QzsortTest,
    ::testing::Values(SortCase{"Empty", {}, {}},
                      SortCase{"Single", {3.5}, {0}},
                      SortCase{"AllEqualKeepIndexOrder", {2, 2, 2, 2, 2}, {0, 1, 2, 3, 4}},
                      SortCase{"HighFirstThenTwoEqual", {1, 0, 0}, {2, 1, 0}},
                      SortCase{"TwoEqualHighThenLow", {1, 1, 0}, {2, 0, 1}},
                      SortCase{"EqualAroundAHigh", {0, 1, 0}, {0, 2, 1}},
                      SortCase{"HighFirstThenThreeEqual", {1, 0, 0, 0}, {3, 1, 2, 0}},
                      SortCase{"Distinct", {0.3, -1.2, 2.5, 0}, {1, 3, 0, 2}},
                      SortCase{"AlreadyAscending", {1, 2, 3, 4}, {0, 1, 2, 3}},
                      SortCase{"Descending", {4, 3, 2, 1}, {3, 2, 1, 0}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST(NoisyRanking, PartitionReturnsHiMinusOneForAStrictMaximumPivot)
{
    Korvelrun run;
    run.NConstraints = 4;
    run.selectionPoints = {5, 1, 2, 3};
    std::vector<int> ranking = {0, 1, 2, 3};
    EXPECT_EQ(run.partition(ranking, 1, 4), 3);
    EXPECT_EQ(ranking.back(), 0);
}

// Whatever the pattern of ties, the result is an ascending arrangement of
// all indices, up to the 99 constraints that the dialog allows.
TEST(NoisyRanking, SortsAnyPatternOfTiesIntoAscendingOrder)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 500; ++trial) {
        const int n = 1 + trial % 99;
        std::uniform_int_distribution<int> key(0, trial % 4 == 0 ? 1000000 : 1 + trial % 5);
        std::vector<double> points(n);
        for (double& p : points)
            p = key(rng) * 0.5;
        const std::vector<int> ranking = sorted_by(points);
        std::vector<int> indices = ranking;
        std::sort(indices.begin(), indices.end());
        for (int c = 0; c < n; ++c)
            ASSERT_EQ(indices[c], c) << "trial " << trial;
        for (int k = 1; k < n; ++k)
            ASSERT_LE(points[ranking[k - 1]], points[ranking[k]]) << "trial " << trial;
    }
}

TEST(NoisyRanking, RandomRankingDrawsOneDeviatePerConstraintInIndexOrder)
{
    const std::vector<double> values = {10, 20, 30};
    clear_gaussian_spare();
    NRRandom reference;
    reference.state = -1;
    std::vector<float> deviates;
    for (int k = 0; k < 4; ++k)
        deviates.push_back(reference.gasdev());

    clear_gaussian_spare();
    Korvelrun run;
    run.random.state = -1;
    run.NConstraints = 3;
    run.Noise = 2.0;
    run.selectionPoints.assign(3, 0.0);
    std::vector<double> grammar = values;
    std::vector<int> ranking = {2, 2, 2};   // reset before the sort, whatever it held
    run.RandomRanking(grammar, ranking);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(run.selectionPoints[c], values[c] + 2.0 * deviates[c]) << "constraint " << c;
    EXPECT_EQ(ranking, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(grammar, values);
    EXPECT_EQ(run.random.gasdev(), deviates[3]) << "exactly three deviates drawn";
}

TEST(NoisyRanking, NoConstraintsDrawNothing)
{
    clear_gaussian_spare();
    Korvelrun run;
    run.random.state = -1;
    run.NConstraints = 0;
    std::vector<double> values;
    std::vector<int> ranking;
    run.RandomRanking(values, ranking);
    EXPECT_TRUE(ranking.empty());
    EXPECT_FLOAT_EQ(run.random.gasdev(), -0.836854f);
}

TEST(NoisyRanking, NoiseReordersNearlyEqualValues)
{
    // With the values close and the noise large, the order must follow the
    // selection points, not the values.
    Korvelrun run;
    run.random.state = -31;
    run.NConstraints = 6;
    run.Noise = 5.0;
    run.selectionPoints.assign(6, 0.0);
    std::vector<double> values = {0, 0.1, 0.2, 0.3, 0.4, 0.5};
    std::vector<int> ranking(6);
    bool reordered = false;
    for (int trial = 0; trial < 50; ++trial) {
        run.RandomRanking(values, ranking);
        for (int k = 1; k < 6; ++k)
            ASSERT_LE(run.selectionPoints[ranking[k - 1]], run.selectionPoints[ranking[k]]);
        reordered = reordered || ranking != std::vector<int>{0, 1, 2, 3, 4, 5};
    }
    EXPECT_TRUE(reordered);
}

// The generation loop reads the ranking from the top through TopDownRanking,
// which sorts only as far as it is read; every position must be qzsort's,
// ties included, however far the reading goes.
TEST(TopDownRanking, NamesQzsortsPositionsFromTheTop)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 1 + trial % 40 + (trial % 7 == 0 ? 59 : 0);
        // Mostly distinct keys; some trials with few values, so ties fall at
        // the top, in the middle or only among the lowest.
        const int spread = trial % 3 == 0 ? 1 + trial % 6 : 1000000;
        std::uniform_int_distribution<int> key(0, spread);
        Korvelrun run;
        run.NConstraints = n;
        run.selectionPoints.resize(n);
        for (double& p : run.selectionPoints)
            p = key(rng) * 0.25;
        if (trial % 5 == 1 && n > 2)   // a single tie at the bottom
            run.selectionPoints[n - 1] = run.selectionPoints[0] = -1.0;
        const std::vector<int> expected = sorted_by(run.selectionPoints);
        TopDownRanking ranking;
        ranking.resize(n);
        ranking.reset(run);
        const int read = trial % 2 == 0 ? n : 1 + trial % n;
        for (int k = 0; k < read; ++k)
            ASSERT_EQ(ranking.top(k), expected[n - 1 - k]) << "trial " << trial << " k " << k;
        ranking.reset(run);   // starting over gives the same answers
        for (int k = 0; k < read; ++k)
            ASSERT_EQ(ranking.top(k), expected[n - 1 - k]) << "trial " << trial << " k " << k;
    }
}

// One ranking reused from one set of selection points to the next, as the
// generation loop reuses it: what it carries over (how wide a band of high
// keys to split off first) may change its speed, never a position. The
// sets swing between wide and narrow spreads, so that the band is read past
// and then overfull, and hold the extremes that a double can take.
TEST(TopDownRanking, KeepsQzsortsPositionsFromOneRankingToTheNext)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double extremes[] = {-inf, inf, -1e308, 1e308, -0.0, 0.0, 5e-324, -5e-324,
                               -1.0, 1.0, 100.0, 100.0 + 1e-13};
    const int sizes[] = {1, 2, 23, 24, 25, 40, 64, 65, 99};
    std::mt19937 rng(11);
    TopDownRanking ranking;
    ranking.resize(99);
    Korvelrun run;
    for (int trial = 0; trial < 4000; ++trial) {
        const int n = sizes[trial % 9];
        std::vector<double> points(n);
        switch (trial / 9 % 5) {
        case 0: {   // wide: few keys close to the highest
            std::uniform_real_distribution<double> key(-1e6, 1e6);
            for (double& p : points)
                p = key(rng);
            break;
        }
        case 1: {   // narrow: every key within a hair of the others
            std::uniform_int_distribution<int> key(0, 1000000);
            for (double& p : points)
                p = 100.0 + key(rng) * 1e-14;
            break;
        }
        case 2: {   // few values: ties at the top and at any depth
            std::uniform_int_distribution<int> key(0, 1 + trial % 5);
            for (double& p : points)
                p = key(rng) * 0.5;
            break;
        }
        case 3: {   // the extremes, with ties among them
            std::uniform_int_distribution<int> pick(0, 11);
            for (double& p : points)
                p = extremes[pick(rng)];
            break;
        }
        default: {   // the noise of a run: values near 100, deviates of 2
            std::normal_distribution<double> key(100.0, 2.0);
            for (double& p : points)
                p = key(rng);
            break;
        }
        }
        run.NConstraints = n;
        run.selectionPoints = points;
        const std::vector<int> expected = sorted_by(points);
        const int depths[] = {1, 2, 3, 5, 9, n};
        const int read = std::min(n, depths[trial % 6]);
        ranking.reset(run);
        for (int k = 0; k < read; ++k)
            ASSERT_EQ(ranking.top(k), expected[n - 1 - k]) << "trial " << trial << " k " << k;
    }
}
