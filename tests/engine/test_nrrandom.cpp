#include "engine/nrrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/gaussian_spare.h"

namespace {

std::string six_digits(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return text;
}

std::vector<std::string> uniforms(std::int32_t state, int n)
{
    NRRandom random;
    random.state = state;
    std::vector<std::string> out;
    for (int k = 0; k < n; ++k)
        out.push_back(six_digits(random.ran1()));
    return out;
}

} // namespace

TEST(NRRandom, Ran1FromMinusOneGivesThePublishedSequence)
{
    const std::vector<std::string> expected = {"0.415999", "0.0919649", "0.75641", "0.5297",
                                               "0.930436"};
    EXPECT_EQ(uniforms(-1, 5), expected);
}

TEST(NRRandom, StateZeroInitialisesLikeStateOne)
{
    EXPECT_EQ(uniforms(0, 50), uniforms(-1, 50));
}

TEST(NRRandom, NegativeStateRestartsTheTableWhateverCameBefore)
{
    const std::vector<std::string> fresh = uniforms(-12345, 40);
    uniforms(-777, 3);   // leaves another table behind
    EXPECT_EQ(uniforms(-12345, 40), fresh);
}

TEST(NRRandom, Ran1StaysInsideTheOpenInterval)
{
    NRRandom random;
    random.state = -4242;
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int k = 0; k < 2000000; ++k) {
        const float u = random.ran1();
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
    }
    EXPECT_GT(lowest, 0.0f);
    EXPECT_LE(highest, 0.99999988079071044921875f);
    EXPECT_GE(random.state, 1);
    EXPECT_LE(random.state, 2147483646);
}

TEST(NRRandom, ConstructorSeedsFromMinusTheClock)
{
    const std::time_t before = std::time(nullptr);
    NRRandom random;
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(random.state, -after);
    EXPECT_LE(random.state, -before);
}

// Minus the clock while that fits (every time before 2038); after that a
// negative seed that restarts the table, different from second to second,
// where cutting minus the clock to 32 bits gave a positive state (every run
// then drew one sequence) and, at 2^31, a negation without a result.
TEST(ClockSeed, IsMinusTheClockBefore2038AndAValidNegativeSeedAfter)
{
    constexpr std::int64_t k2To31 = std::int64_t{1} << 31;
    constexpr std::int64_t kFolded = 1;   // not a seed: any valid negative one
    struct Case {
        std::int64_t seconds;
        std::int64_t seed;
    };
    const Case cases[] = {
        {0, 0},   // as ever: a state of 0 seeds as 1 does
        {1, -1},
        {1700000000, -1700000000},
        {k2To31 - 2, -(k2To31 - 2)},
        {k2To31 - 1, -(k2To31 - 1)},
        {k2To31, kFolded},
        {k2To31 + 1, kFolded},
        {std::int64_t{1} << 32, kFolded},
        {(std::int64_t{1} << 33) + 5, kFolded},
        {std::int64_t{253402300799}, kFolded},   // the last second of the year 9999
        {INT64_MAX, kFolded},
        {-1, kFolded},   // what a clock that cannot be read reports
        {INT64_MIN, kFolded},
    };
    const std::vector<std::string> fromOne = uniforms(-1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::int32_t seed = clock_seed(c.seconds);
        if (c.seed != kFolded) {
            EXPECT_EQ(seed, c.seed);
            continue;
        }
        EXPECT_LE(seed, -1);
        EXPECT_GE(seed, -(k2To31 - 2));
        NRRandom random;
        random.state = seed;
        const float u = random.ran1();
        EXPECT_GT(u, 0.0f);
        EXPECT_LT(u, 1.0f);
        EXPECT_GE(random.state, 1);
        if (seed != -1) {
            EXPECT_NE(uniforms(seed, 3), fromOne);
        }
        EXPECT_NE(clock_seed(c.seconds + (c.seconds < INT64_MAX ? 1 : -1)), seed)
            << "the next second seeds alike";
    }
    // Every time before 2038 as today, sampled across the range.
    for (std::int64_t t = 0; t < k2To31; t += 9999991)
        ASSERT_EQ(clock_seed(t), -t) << t;
}

TEST(NRRandom, GasdevWithoutSpareGivesThePublishedSequence)
{
    clear_gaussian_spare();
    NRRandom random;
    random.state = -1;
    std::vector<std::string> got;
    for (int k = 0; k < 4; ++k)
        got.push_back(six_digits(random.gasdev()));
    const std::vector<std::string> expected = {"-0.836854", "-0.17228", "0.187118", "1.61544"};
    EXPECT_EQ(got, expected);
}

// The spare belongs to the process: a new object's first deviate is
// whatever the previous object left, and only an odd number of calls
// leaves one.
TEST(NRRandom, SpareCarriesOverToTheNextObjectOnlyAfterAnOddNumberOfCalls)
{
    struct Case {
        int callsBefore;
        const char* nextFirst;   // first deviate of a new object seeded -1
    };
    const Case cases[] = {
        {1, "-0.17228"},   // the spare of the first pair
        {2, "-0.836854"},  // nothing held: a fresh pair
        {3, "1.61544"},
        {4, "-0.836854"},
    };
    for (const Case& c : cases) {
        clear_gaussian_spare();
        {
            NRRandom first;
            first.state = -1;
            for (int k = 0; k < c.callsBefore; ++k)
                first.gasdev();
        }
        NRRandom next;
        next.state = -1;
        EXPECT_EQ(six_digits(next.gasdev()), c.nextFirst) << "after " << c.callsBefore << " calls";
    }
}

TEST(NRRandom, SpareIsHandedOutBeforeTheNewObjectDrawsAnything)
{
    clear_gaussian_spare();
    NRRandom first;
    first.state = -1;
    first.gasdev();   // leaves -0.172280
    NRRandom next;
    next.state = -99;
    EXPECT_EQ(six_digits(next.gasdev()), "-0.17228");
    EXPECT_EQ(next.state, -99) << "the spare must come without a uniform draw";
    // The second call makes the first pair of the new state.
    NRRandom twin;
    twin.state = -99;
    const float u1 = twin.ran1();
    const float u2 = twin.ran1();
    const float x = static_cast<float>(2.0 * u1 - 1.0);
    const float y = static_cast<float>(2.0 * u2 - 1.0);
    const double s = static_cast<double>(x) * x + static_cast<double>(y) * y;
    ASSERT_TRUE(s < 1.0 && s > 0.0) << "pick another seed for this check";
    const float f = static_cast<float>(std::sqrt(-2.0 * std::log(s) / s));
    EXPECT_EQ(next.gasdev(), y * f);
    EXPECT_EQ(next.gasdev(), x * f);
}

namespace {

// The uniform generator step by step as it is defined, with Schrage's
// factorisation and a shuffle table of its own: the engine's step, folded
// in 64 bits, must give the same numbers from every state.
class SchrageReference {
public:
    explicit SchrageReference(std::int32_t seed)
        : state(seed)
    {
    }

    float ran1()
    {
        if (state <= 0 || iy == 0) {
            state = -state >= 1 ? -state : 1;
            for (int j = 39; j >= 0; --j) {
                step();
                if (j < 32)
                    iv[j] = state;
            }
            iy = iv[0];
        }
        step();
        const int j = iy / 67108864;
        iy = iv[j];
        iv[j] = state;
        const float t = static_cast<float>(iy * (1.0 / 2147483647));
        return t > 1.0 - 1.2e-7 ? static_cast<float>(1.0 - 1.2e-7) : t;
    }

    std::int32_t state;

private:
    void step()
    {
        const std::int32_t k = state / 127773;
        state = 16807 * (state - k * 127773) - 2836 * k;
        if (state < 0)
            state += 2147483647;
    }

    std::int32_t iv[32] = {};
    std::int32_t iy = 0;
};

} // namespace

// The extremes of the seed's range, where Schrage's intermediate values come
// closest to the ends of 32 bits, and a clock reading. The seed 2^31 - 1
// steps to a state of 0 while the table fills, so the draw after its first
// one fills the table again.
const std::int32_t kSeeds[] = {0, -1, -2, -127773, -2147483646, -2147483647, -1765432109};

TEST(NRRandom, Ran1FollowsSchragesStepFromEverySeed)
{
    for (std::int32_t seed : kSeeds) {
        SchrageReference reference(seed);
        NRRandom random;
        random.state = seed;
        for (int k = 0; k < 300000; ++k) {
            const float expected = reference.ran1();
            ASSERT_EQ(random.ran1(), expected) << "seed " << seed << " draw " << k;
            ASSERT_EQ(random.state, reference.state) << "seed " << seed << " draw " << k;
        }
    }
}

// gasdevs hands out what as many calls of gasdev would, from the same
// uniform draws, and leaves the same spare: batches of every size that the
// engine asks for, with and without a spare held at the start, and ran1
// drawn between them as an observation does.
TEST(NRRandom, BatchOfDeviatesEqualsThatManyCalls)
{
    const std::vector<int> batches = {0, 1, 2, 3, 1, 32, 31, 33, 64, 63, 65, 99, 1, 0, 200, 7};
    for (bool spareAtStart : {false, true}) {
        std::vector<std::vector<float>> byCalls;
        std::vector<std::vector<float>> byBatches;
        for (bool batched : {false, true}) {
            clear_gaussian_spare();
            if (spareAtStart) {
                NRRandom previous;
                previous.state = -5;
                previous.gasdev();
            }
            NRRandom random;
            random.state = -4711;
            std::vector<std::vector<float>>& out = batched ? byBatches : byCalls;
            for (int n : batches) {
                std::vector<float> deviates(n + 1, 0.0f);
                if (batched) {
                    random.gasdevs(deviates.data(), n);
                } else {
                    for (int k = 0; k < n; ++k)
                        deviates[k] = random.gasdev();
                }
                deviates[n] = random.ran1();   // where the stream stands
                out.push_back(deviates);
            }
            out.push_back({random.gasdev(), random.gasdev()});   // the spare left behind
        }
        ASSERT_EQ(byBatches.size(), byCalls.size());
        for (std::size_t b = 0; b < byCalls.size(); ++b) {
            ASSERT_EQ(byBatches[b].size(), byCalls[b].size());
            for (std::size_t k = 0; k < byCalls[b].size(); ++k)
                EXPECT_EQ(std::memcmp(&byBatches[b][k], &byCalls[b][k], sizeof(float)), 0)
                    << (spareAtStart ? "spare held, " : "no spare, ") << "batch " << b
                    << " entry " << k;
        }
    }
}

// The polar method spelled out on the reference's uniform numbers: gasdev,
// and gasdevs in batches of any size, hand out the same deviates from the
// same draws.
TEST(NRRandom, DeviatesFollowThePolarMethodFromEverySeed)
{
    for (std::int32_t seed : kSeeds) {
        SchrageReference reference(seed);
        std::vector<float> expected;
        while (expected.size() < 3000) {
            float x;
            float y;
            double s;
            do {
                x = static_cast<float>(2.0 * reference.ran1() - 1.0);
                y = static_cast<float>(2.0 * reference.ran1() - 1.0);
                s = static_cast<double>(x) * x + static_cast<double>(y) * y;
            } while (s >= 1.0 || s == 0.0);
            const float f = static_cast<float>(std::sqrt(-2.0 * std::log(s) / s));
            expected.push_back(y * f);
            expected.push_back(x * f);
        }
        for (bool batched : {false, true}) {
            clear_gaussian_spare();
            NRRandom random;
            random.state = seed;
            std::vector<float> got(expected.size());
            if (batched) {
                for (std::size_t k = 0, n = 1; k < got.size(); k += n, n = n % 97 + 1)
                    random.gasdevs(got.data() + k, static_cast<int>(std::min(n, got.size() - k)));
            } else {
                for (float& deviate : got)
                    deviate = random.gasdev();
            }
            EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0)
                << "seed " << seed << (batched ? " in batches" : " call by call");
        }
    }
}
