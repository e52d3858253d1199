#include "engine/nrrandom.h"

#include <cmath>
#include <ctime>

namespace {

constexpr std::int64_t kMultiplier = 16807;
constexpr std::int32_t kModulus = 2147483647;
constexpr int kTableSize = 32;
constexpr std::int32_t kSlotDivisor = 1 + (kModulus - 1) / kTableSize;
constexpr int kWarmUp = 8;
constexpr double kScale = 1.0 / kModulus;
constexpr double kEpsilon = 1.2e-7;
constexpr double kLargest = 1.0 - kEpsilon;

// One Park-Miller step: state x 16807 mod (2^31 - 1). The product needs 46
// bits, so it is formed in 64; since 2^31 is 1 modulo the modulus, the high
// bits fold onto the low ones, and one subtraction finishes the remainder.
// That is the same number that Schrage's factorisation reaches within 32
// bits, without its division.
inline std::int32_t step(std::int32_t state)
{
    const std::uint64_t product = static_cast<std::uint64_t>(kMultiplier * state);
    std::uint64_t folded = (product & kModulus) + (product >> 31);
    if (folded >= static_cast<std::uint64_t>(kModulus))
        folded -= kModulus;
    return static_cast<std::int32_t>(folded);
}

// Process-wide on purpose: a fresh object re-seeds the shuffle table through
// its negative state, and the Gaussian spare outlives every object, so a
// run's first deviate may be the spare that the previous run left behind.
struct SharedStream {
    std::int32_t iv[kTableSize];
    std::int32_t iy;
    int iset;
    float gset;
};
SharedStream shared = {{}, 0, 0, 0.0f};

// Seeds the shuffle table from the state's magnitude: warm-up steps first,
// then the table filled from its last slot down. Rarely run, so kept apart
// from the draw that every call makes.
[[gnu::cold]] void fill_table(std::int32_t& state, std::int32_t& iy)
{
    state = -state >= 1 ? -state : 1;
    for (int j = kTableSize + kWarmUp - 1; j >= 0; --j) {
        state = step(state);
        if (j < kTableSize)
            shared.iv[j] = state;
    }
    iy = shared.iv[0];
}

// One uniform deviate. State and iy come by reference so that a loop of
// draws can keep them in registers. The test for a table to fill stays in
// every draw: the seed 2^31 - 1 steps to a state of 0, and the draw after
// that must fill the table again.
inline float draw_uniform(std::int32_t& state, std::int32_t& iy)
{
    if (state <= 0 || iy == 0)
        fill_table(state, iy);
    state = step(state);
    // iy is a state, never negative: an unsigned division is a plain shift.
    const int j = static_cast<int>(static_cast<std::uint32_t>(iy) / kSlotDivisor);
    iy = shared.iv[j];
    shared.iv[j] = state;
    const float t = static_cast<float>(kScale * iy);
    if (t > kLargest)
        return static_cast<float>(kLargest);
    return t;
}

// The polar method's pair: two uniform deviates mapped into the square,
// tried again until they fall inside the unit circle (and not on its centre).
struct PolarPair {
    float x;
    float y;
    double s;
};

inline PolarPair try_pair(std::int32_t& state, std::int32_t& iy)
{
    PolarPair p;
    p.x = static_cast<float>(2.0 * draw_uniform(state, iy) - 1.0);
    p.y = static_cast<float>(2.0 * draw_uniform(state, iy) - 1.0);
    p.s = static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y;
    return p;
}

inline bool inside_circle(const PolarPair& p)
{
    return p.s < 1.0 && p.s != 0.0;
}

inline PolarPair draw_pair(std::int32_t& state, std::int32_t& iy)
{
    PolarPair p;
    do
        p = try_pair(state, iy);
    while (!inside_circle(p));
    return p;
}

inline float polar_factor(double s)
{
    return static_cast<float>(std::sqrt(-2.0 * std::log(s) / s));
}

} // namespace

std::int32_t clock_seed(std::int64_t seconds)
{
    if (seconds >= 0 && seconds <= kModulus)
        return static_cast<std::int32_t>(-seconds);
    // 2^31 - 2 magnitudes: none steps to a state of 0, as 2^31 - 1 does.
    constexpr std::uint64_t kMagnitudes = kModulus - 1;
    const std::uint64_t magnitude =
        seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    return -static_cast<std::int32_t>(1 + magnitude % kMagnitudes);
}

NRRandom::NRRandom()
    : state(clock_seed(static_cast<std::int64_t>(std::time(nullptr))))
{
}

NRRandom::~NRRandom() = default;

float NRRandom::ran1()
{
    return draw_uniform(state, shared.iy);
}

float NRRandom::gasdev()
{
    if (shared.iset != 0) {
        shared.iset = 0;
        return shared.gset;
    }
    const PolarPair p = draw_pair(state, shared.iy);
    const float f = polar_factor(p.s);
    shared.gset = p.x * f;
    shared.iset = 1;
    return p.y * f;
}

void NRRandom::gasdevs(float* deviates, int n)
{
    int k = 0;
    if (n > 0 && shared.iset != 0) {
        shared.iset = 0;
        deviates[k++] = shared.gset;
    }
    if (k >= n)
        return;
    // All the pairs first, then their factors: the draws form one chain
    // through the state, while each factor depends only on its own pair, so
    // the logarithms need not wait for one another.
    constexpr int kPairsAtOnce = 32;
    PolarPair pairs[kPairsAtOnce];
    std::int32_t s = state;
    std::int32_t iy = shared.iy;
    while (k < n) {
        const int wanted = (n - k + 1) / 2;
        const int count = wanted < kPairsAtOnce ? wanted : kPairsAtOnce;
        // A rejected pair is overwritten by the next try rather than
        // branched around: which tries fail follows no pattern, and the
        // next try draws the same numbers either way.
        for (int p = 0; p < count;) {
            pairs[p] = try_pair(s, iy);
            p += inside_circle(pairs[p]);
        }
        for (int p = 0; p < count; ++p) {
            const float f = polar_factor(pairs[p].s);
            deviates[k++] = pairs[p].y * f;
            const float spare = pairs[p].x * f;
            if (k < n) {
                deviates[k++] = spare;
            } else {
                shared.gset = spare;
                shared.iset = 1;
            }
        }
    }
    state = s;
    shared.iy = iy;
}
