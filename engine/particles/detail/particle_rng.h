// A particle system's own random stream (PCG32), so emitting particles never shifts the
// game's eng::Random sequence, and a fixed seed replays an effect exactly.
#pragma once

#include <cstdint>

namespace eng {

class ParticleRng {
public:
    void Seed(uint64_t seed) {
        state_ = 0u;
        Next();
        state_ += seed + 0x853c49e6748fea9bULL;
        Next();
    }
    uint32_t Next() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + kIncrement;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    // Uniform in [0, 1).
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float a, float b) { return a + (b - a) * Value(); }

private:
    static constexpr uint64_t kIncrement = 1442695040888963407ULL;
    uint64_t state_ = 0x4d595df4d0f33173ULL;
};

} // namespace eng
