/*
 * Every draw comes from one 64-bit Mersenne Twister, built on first use with seed 0, so the same
 * calls in the same order repeat their results until InitState reseeds it.
 */
#include "engine/core/random.h"

#include <random>

namespace eng {

namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 g(0);
    return g;
}
} // namespace

void Random::InitState(uint64_t seed) { Gen().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes its upper bound, hence the minus one: Range(0, 3) yields 0, 1 or
    // 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Gen());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(Gen());
}

float Random::value() { return Range(0.0f, 1.0f); }

} // namespace eng
