/*
 * Checks the math helpers at their edges: malformed hex colours come back as opaque magenta, and
 * Perlin noise stays within 0 to 1, changes gradually, repeats for equal input and gives 0.5 at
 * whole coordinates or for NaN.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"

TEST(Color, FromHexParsesAndRejects) {
    eng::Color c = eng::Color::FromHex("#FF8000");
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    // 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(c.g, 0.502f, 0.002f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_EQ(eng::Color::FromHex("#12"), eng::Color(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(eng::Color::FromHex("zzzzzz"), eng::Color(1.0f, 0.0f, 1.0f, 1.0f));
}

TEST(Mathf, PerlinNoiseIsSmoothBoundedAndHalfOnTheLattice) {
    using eng::Mathf::PerlinNoise;
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        // Sweeps x from -50 to just under 50 and y from -3 to 5.14, so negative coordinates are
        // covered too.
        const float x = -50.0f + 0.025f * static_cast<float>(i), y = 0.37f * static_cast<float>(i % 23) - 3.0f;
        const float v = PerlinNoise(x, y);
        low = std::min(low, v);
        high = std::max(high, v);
        // Smooth: a small step moves the value by a small amount (the gradient is bounded).
        EXPECT_LT(std::fabs(PerlinNoise(x + 0.01f, y) - v), 0.03f) << x << ", " << y;
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_GT(high - low, 0.6f) << "it spans most of the range";
    for (int x = -3; x <= 3; ++x) EXPECT_FLOAT_EQ(PerlinNoise(static_cast<float>(x), 2.0f), 0.5f);
    EXPECT_EQ(PerlinNoise(1.3f, 2.7f), PerlinNoise(1.3f, 2.7f));
    EXPECT_NE(PerlinNoise(0.5f, 1.0f), PerlinNoise(0.5f, 2.0f)) << "rows differ";
    EXPECT_EQ(PerlinNoise(std::nanf(""), 0.0f), 0.5f);
}
