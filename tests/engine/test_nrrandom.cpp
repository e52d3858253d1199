#include "engine/nrrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
