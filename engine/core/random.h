// Random: one seedable generator for the game, so a headless run is reproducible.
#pragma once

#include <cstdint>

namespace eng {

class Random {
public:
    static void InitState(uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [min, max].
    static float Range(float min, float max);
    // Float in [0, 1].
    static float value();
};

} // namespace eng
