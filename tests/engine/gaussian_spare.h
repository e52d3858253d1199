#ifndef KORVEL_TESTS_ENGINE_GAUSSIAN_SPARE_H
#define KORVEL_TESTS_ENGINE_GAUSSIAN_SPARE_H

#include "engine/nrrandom.h"

// The Gaussian spare is process-wide, so a test that needs a known start
// must establish one whatever ran before it. From the state -1 the first
// pair is (-0.836854, -0.172280); two calls after a reset to -1 tell the
// cases apart: without a spare the second call hands out the pair's spare
// (-0.17) and none is left; with one, the first call returns the old spare,
// the second starts the pair (-0.84) and leaves its spare, which a third
// call clears.
inline void clear_gaussian_spare()
{
    NRRandom random;
    random.state = -1;
    random.gasdev();
    random.state = -1;
    if (random.gasdev() < -0.5f)
        random.gasdev();
}

#endif
