#include <gtest/gtest.h>

#include "engine/math/math.h"

TEST(Color, FromHexParsesAndRejects) {
    eng::Color c = eng::Color::FromHex("#FF8000");
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.g, 0.502f, 0.002f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_EQ(eng::Color::FromHex("#12"), eng::Color(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(eng::Color::FromHex("zzzzzz"), eng::Color(1.0f, 0.0f, 1.0f, 1.0f));
}
