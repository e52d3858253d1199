#ifndef KORVEL_ENGINE_NRRANDOM_H
#define KORVEL_ENGINE_NRRANDOM_H

#include <cstdint>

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

    std::int32_t state;
};

#endif
