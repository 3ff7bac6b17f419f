// Gradient (Perlin) noise over a fixed 256-cell lattice.
#include <array>

#include "engine/math/math.h"

namespace eng {

namespace {

// A permutation of 0..255 from a fixed Fisher-Yates shuffle, so the lattice never
// depends on the seeded game random stream and a value is stable across runs.
constexpr std::array<uint8_t, 256> MakePermutation() {
    std::array<uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    uint32_t state = 0x9E3779B9u;
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        const int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
        const uint8_t t = p[static_cast<size_t>(i)];
        p[static_cast<size_t>(i)] = p[static_cast<size_t>(j)];
        p[static_cast<size_t>(j)] = t;
    }
    return p;
}

constexpr std::array<uint8_t, 256> kPermutation = MakePermutation();

int Hash(int x, int y) {
    return kPermutation[static_cast<size_t>((kPermutation[static_cast<size_t>(x & 255)] + y) & 255)];
}

// Eight unit gradients; the dot with the offset inside the cell.
float Gradient(int hash, float dx, float dy) {
    constexpr float k = 0.70710678f;
    switch (hash & 7) {
    case 0: return dx;
    case 1: return -dx;
    case 2: return dy;
    case 3: return -dy;
    case 4: return k * (dx + dy);
    case 5: return k * (dx - dy);
    case 6: return k * (-dx + dy);
    default: return k * (-dx - dy);
    }
}

float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

} // namespace

float Mathf::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9f || std::fabs(y) > 1e9f) return 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(static_cast<int64_t>(fx) & 255);
    const int iy = static_cast<int>(static_cast<int64_t>(fy) & 255);
    const float dx = x - fx, dy = y - fy;
    const float u = Fade(dx), v = Fade(dy);
    const float n00 = Gradient(Hash(ix, iy), dx, dy);
    const float n10 = Gradient(Hash(ix + 1, iy), dx - 1.0f, dy);
    const float n01 = Gradient(Hash(ix, iy + 1), dx, dy - 1.0f);
    const float n11 = Gradient(Hash(ix + 1, iy + 1), dx - 1.0f, dy - 1.0f);
    const float n = LerpUnclamped(LerpUnclamped(n00, n10, u), LerpUnclamped(n01, n11, u), v);
    // With unit gradients |n| stays below √2 / 2: that bound maps onto 0..1.
    return Clamp01(0.5f + n * 0.70710678f);
}

} // namespace eng
