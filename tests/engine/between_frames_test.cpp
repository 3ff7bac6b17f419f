// Rounds between frames: what single-threaded builds run in place of worker threads.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/between_frames.h"

namespace {

using eng::BetweenFrames;

TEST(BetweenFrames, RoundsRunOncePerCallUntilRemoved) {
    std::vector<int> ran;
    const int a = BetweenFrames::Add([&] { ran.push_back(1); });
    const int b = BetweenFrames::Add([&] { ran.push_back(2); });
    BetweenFrames::Run();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    BetweenFrames::Remove(a);
    BetweenFrames::Run();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 2}));
    BetweenFrames::Remove(b);
    BetweenFrames::Run();
    EXPECT_EQ(ran.size(), 3u);
}

// A round may remove itself or another, and add one, while the rounds run: the removed one
// does not run again, the added one runs from the next call on.
TEST(BetweenFrames, RoundsMayChangeTheListWhileRunning) {
    std::vector<int> ran;
    int self = 0, other = 0, added = 0;
    self = BetweenFrames::Add([&] {
        ran.push_back(1);
        BetweenFrames::Remove(self);
        BetweenFrames::Remove(other);
        added = BetweenFrames::Add([&] { ran.push_back(3); });
    });
    other = BetweenFrames::Add([&] { ran.push_back(2); });
    BetweenFrames::Run();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    BetweenFrames::Run();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    BetweenFrames::Remove(added);
}

} // namespace
