#ifndef KORVEL_ENGINE_NRRANDOM_H
#define KORVEL_ENGINE_NRRANDOM_H

#include <cstdint>

// The seed that a clock reading of `seconds` since 1970 gives: minus the
// reading, as long as it fits (every time before 2038, 0 included, which
// seeds as 1 does). Any other reading is folded onto a negative seed from
// -1 to -(2^31 - 2), so that every second still seeds the generator afresh.
std::int32_t clock_seed(std::int64_t seconds);

// The engine's only source of chance: a shuffled minimal-standard uniform
// generator and polar Box-Muller Gaussian deviates on top of it. The shuffle
// table and the Gaussian spare are process-wide, so a spare left by one run
// is the next run's first deviate.
class NRRandom {
public:
    NRRandom();
    ~NRRandom();

    float ran1();
    float gasdev();
    // The next n deviates, exactly as n calls of gasdev would hand them out
    // (the same uniform draws, the same spare left behind), written to
    // deviates[0] to deviates[n - 1]. Drawn together so that one pair's
    // logarithm and square root overlap with the next pair's draws.
    void gasdevs(float* deviates, int n);

    std::int32_t state;
};

#endif
