#include "engine/nrrandom.h"

#include <cmath>
#include <ctime>

namespace {

constexpr std::int32_t kMultiplier = 16807;
constexpr std::int32_t kModulus = 2147483647;
constexpr std::int32_t kSchrageQuotient = 127773;   // modulus div multiplier
constexpr std::int32_t kSchrageRemainder = 2836;    // modulus mod multiplier
constexpr int kTableSize = 32;
constexpr std::int32_t kSlotDivisor = 1 + (kModulus - 1) / kTableSize;
constexpr int kWarmUp = 8;
constexpr double kScale = 1.0 / kModulus;
constexpr double kEpsilon = 1.2e-7;
constexpr double kLargest = 1.0 - kEpsilon;

// One Park-Miller step; Schrage's factorisation keeps every intermediate
// value inside signed 32 bits.
std::int32_t step(std::int32_t state)
{
    const std::int32_t k = state / kSchrageQuotient;
    state = kMultiplier * (state - k * kSchrageQuotient) - kSchrageRemainder * k;
    if (state < 0)
        state += kModulus;
    return state;
}

// Seeds the shuffle table from the state's magnitude: warm-up steps first,
// then the table filled from its last slot down. Rarely run, so kept apart
// from the draw that every call makes.
[[gnu::cold]] void fill_table(std::int32_t& state, std::int32_t* iv, std::int32_t& iy)
{
    state = -state >= 1 ? -state : 1;
    for (int j = kTableSize + kWarmUp - 1; j >= 0; --j) {
        state = step(state);
        if (j < kTableSize)
            iv[j] = state;
    }
    iy = iv[0];
}

} // namespace

NRRandom::NRRandom()
    : state(static_cast<std::int32_t>(-std::time(nullptr)))
{
}

NRRandom::~NRRandom() = default;

float NRRandom::ran1()
{
    // Process-wide on purpose: a fresh object re-seeds them through its
    // negative state, and nothing else touches them.
    static std::int32_t iv[kTableSize];
    static std::int32_t iy = 0;

    if (state <= 0 || iy == 0)
        fill_table(state, iv, iy);
    state = step(state);
    const int j = iy / kSlotDivisor;
    iy = iv[j];
    iv[j] = state;
    const float t = static_cast<float>(kScale * iy);
    if (t > kLargest)
        return static_cast<float>(kLargest);
    return t;
}

float NRRandom::gasdev()
{
    // The spare outlives the object: a run's first deviate may be the spare
    // that the previous run left behind.
    static int iset = 0;
    static float gset = 0.0f;

    if (iset != 0) {
        iset = 0;
        return gset;
    }
    float x;
    float y;
    double s;
    do {
        x = static_cast<float>(2.0 * ran1() - 1.0);
        y = static_cast<float>(2.0 * ran1() - 1.0);
        s = static_cast<double>(x) * x + static_cast<double>(y) * y;
    } while (s >= 1.0 || s == 0.0);
    const float f = static_cast<float>(std::sqrt(-2.0 * std::log(s) / s));
    gset = x * f;
    iset = 1;
    return y * f;
}
