// The command line: each bad argument gets a message about what was given.
#include <gtest/gtest.h>

#include "app/options.h"

using glacimel::ParseOptions;

TEST(Options, EachMistakeIsNamedInTheMessage) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--frames", "999999999999"}, "--frames 999999999999 is too large (at most 2147483647)"},
        {{"--frames", "0"}, "--frames 0 is too small (at least 1)"},
        {{"--frames", "-5"}, "--frames -5 is too small (at least 1)"},
        {{"--frames", "ten"}, "--frames ten is not a whole number"},
        {{"--frames", "12x"}, "--frames 12x is not a whole number"},
        {{"--frames"}, "--frames needs a positive integer"},
        {{"--autoplay", "99999999999"}, "--autoplay 99999999999 is too large"},
        {{"--seed", "-4"}, "--seed -4 is too small (at least 0)"},
        {{"--seed", "99999999999999999999999"}, "--seed 99999999999999999999999 is too large"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--offscreen", "--offscreen"}, "--offscreen is given twice"},
        {{"--headless", "--offscreen"}, "--headless and --offscreen exclude each other"},
    };
    for (const auto& c : cases) {
        const auto r = ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.args[0] << ": " << r.error;
    }
    const auto good = ParseOptions({"--headless", "--frames", "2147483647", "--seed", "0"});
    EXPECT_EQ(good.error, "");
    EXPECT_EQ(good.options.frames, 2147483647);
}
