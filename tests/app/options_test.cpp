// The command line: each bad argument gets a message about what was given.
#include <gtest/gtest.h>

#include "app/options.h"

using glacimel::ParseOptions;

// Runs a table of faulty command lines through ParseOptions. Each row covers one refusal: a value
// out of range or malformed, a missing value, a repeated switch, or options that cannot go
// together.
TEST(Options, EachMistakeIsNamedInTheMessage) {
    const struct {
        std::vector<std::string> args;
        // Only a part of the message, so the wording around it may change without breaking the
        // row.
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
        {{"--stop-at", "attic"}, "--stop-at needs one of the names: splash menu"},
        {{"--stop-at"}, "--stop-at needs one of the names:"},
        {{"--stop-at", "menu", "--replay", "in.jsonl"}, "--replay and --stop-at both play the game"},
        {{"--shots", "out"}, "--shots needs --autoplay N"},
        {{"--shots", "out", "--autoplay", "1", "--stop-at", "menu"}, "--shots and --stop-at exclude each other"},
    };
    for (const auto& c : cases) {
        const auto r = ParseOptions(c.args);
        // An accepted command line has an empty error, in which the text is not found, so a
        // mistake that slips through fails here too. The output names the row by its first
        // argument, so a row needs at least one.
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.args[0] << ": " << r.error;
    }
    // Both numbers sit on the edge of their range: the largest frame count and the smallest seed
    // are still accepted.
    const auto good = ParseOptions({"--headless", "--frames", "2147483647", "--seed", "0"});
    EXPECT_EQ(good.error, "");
    EXPECT_EQ(good.options.frames, 2147483647);
}

TEST(Options, StopAtAndShotsTakeTheScreenNames) {
    const auto stop = ParseOptions({"--offscreen", "--stop-at", "nitrogen"});
    EXPECT_EQ(stop.error, "");
    EXPECT_EQ(stop.options.stopAt, "nitrogen");
    // Accepted because --autoplay comes with it; the table above holds the refusal of --shots
    // alone.
    const auto shots = ParseOptions({"--autoplay", "1", "--shots", "pictures"});
    EXPECT_EQ(shots.error, "");
    EXPECT_EQ(shots.options.shotsDir, "pictures");
    // The help lists the names, which the contact-sheet script reads from it.
    EXPECT_NE(glacimel::Usage().find("names: splash menu settings"), std::string::npos);
}
