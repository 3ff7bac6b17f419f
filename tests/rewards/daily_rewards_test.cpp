// The daily calendar in the whole shell: the first claim, the 24-hour rule, the cycle of
// seven, missed days, marks from 2000 and damaged positions.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "support/shell_world.h"
#include "template/data/data_files.h"
#include "template/save/periods.h"
#include "template/save/save_data.h"
#include "template/screens/daily_ui.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;
using testing_support::ShellWorld;

namespace {

// Runs the daily calendar inside the launched shell, with saved values planted beforehand and the
// clock moved by hand. Two saved values carry the state: the position in the cycle of seven and
// the mark of the last claim. A claim pays the table entry at the position, moves the position on
// and writes the mark, and the next one is due 24 hours after that mark. Start must follow any
// planting of saved values, and OpenIt, ClaimNow and the screen checks need the pointer it sets.
class DailyRewards : public ShellWorld {
protected:
    void SetUp() override {
        ShellWorld::SetUp();
        PlayerPrefs::SetInt("FirstRunFlag", 0);
        PlayerPrefs::SetInt("GameData::Level", 3);
        for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) PlayerPrefs::SetInt(k, 1);
    }
    // Kept apart from SetUp so that a test can plant a position or a mark before the shell
    // launches.
    void Start() {
        Launch();
        daily = eng::FindObjectOfType<Template::DailyUI>(true);
        ASSERT_NE(daily, nullptr);
    }
    // Opens from the menu; an open screen is looked at again (there is no timer).
    void OpenIt() {
        // The menu button is tapped only while the screen is closed. On an open screen, Open is
        // called again to bring it up to date with the clock.
        if (daily->IsOpen()) daily->Open();
        else ASSERT_TRUE(Tap("Daily", 5));
        ASSERT_TRUE(daily->IsOpen());
    }
    // Claims through the button when it shows; answers whether it showed.
    bool ClaimNow() {
        OpenIt();
        if (!FindButton("Claim")) return false;
        return Tap("Claim", 3);
    }
    bool Claimed(int index) const { return daily->items()[static_cast<size_t>(index)]->_claimed->activeSelf(); }
    bool Current(int index) const { return daily->items()[static_cast<size_t>(index)]->_currentBackground->activeSelf(); }
    // Days count from 0 here: Amount(0) is the reward of day one.
    int Amount(int day) const { return Template::DataFiles::DailyRewards()[static_cast<size_t>(day)].Amount; }
    // Moves the clock without running a frame, so the screen shows the change only once it is
    // opened again or frames run.
    void Later(double seconds) { eng::Clock::Set(eng::Clock::NowEpochSeconds() + seconds); }

    Template::DailyUI* daily = nullptr;
};

} // namespace

TEST_F(DailyRewards, TheFirstStartOffersDayOneAndClaimingPaysItAndMarksNow) {
    Start();
    EXPECT_TRUE(daily->HasNew());
    EXPECT_TRUE(daily->_newIcon->activeSelf()) << "the menu button's badge";
    OpenIt();
    EXPECT_TRUE(Current(0));
    EXPECT_FALSE(Claimed(0));
    const int coins = Currency::Coins();
    ASSERT_TRUE(ClaimNow());
    EXPECT_EQ(Currency::Coins(), coins + Amount(0));
    EXPECT_EQ(Daily::Progress(), 1);
    EXPECT_EQ(Daily::LastMark(), eng::Clock::Now());
    EXPECT_TRUE(Claimed(0));
    EXPECT_TRUE(Current(1)) << "the next day carries the current background while it waits";
    EXPECT_FALSE(FindButton("Claim"));
    EXPECT_FALSE(daily->HasNew());
}

TEST_F(DailyRewards, AClaimIsRefusedAt23h59AndAcceptedAt24h) {
    Start();
    ASSERT_TRUE(ClaimNow());
    Later(23 * 3600.0 + 59 * 60.0);
    daily->Open();
    EXPECT_FALSE(FindButton("Claim"));
    // Calls the method behind the missing button. The refusal sits in Claim itself, so the
    // position stays at 1 however the call arrives.
    daily->Claim(); // pressed anyway
    EXPECT_TRUE(Logged("Try and claim as a user, when user should not be able to call it"));
    EXPECT_EQ(Daily::Progress(), 1);
    // 23 h 59 min plus this minute is exactly 24 h: the limit itself already counts as due.
    Later(60.0);
    const int gems = Currency::Gems();
    ASSERT_TRUE(ClaimNow());
    EXPECT_EQ(Daily::Progress(), 2);
    EXPECT_EQ(Currency::Gems(), gems) << "day 2 pays coins";
}

TEST_F(DailyRewards, TheSeventhClaimWrapsAndTheNextPaysTheFirstRewardAgain) {
    Start();
    // The day added after each claim makes the next one due, including the eighth claim further
    // down. The seventh moves the position from 6 round to 0.
    for (int day = 0; day < 7; ++day) {
        ASSERT_TRUE(ClaimNow()) << day;
        Later(24 * 3600.0);
    }
    EXPECT_EQ(Daily::Progress(), 0);
    daily->Open();
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(Claimed(i)) << i;
    EXPECT_TRUE(Current(0));
    const int coins = Currency::Coins();
    ASSERT_TRUE(ClaimNow());
    EXPECT_EQ(Currency::Coins(), coins + Amount(0));
}

TEST_F(DailyRewards, MissedDaysKeepThePlaceInTheCycle) {
    // Position 3 is the fourth day. The mark is five days old, yet the claim pays entry 3 and
    // moves on to 4: a gap neither resets nor advances the cycle.
    PlayerPrefs::SetInt("Daily::Progress", 3);
    PlayerPrefs::SetString("Daily::LastMark", Periods::WriteMark(eng::DateTime::FromEpochSeconds(kStart - 5 * 86400.0)));
    Start();
    const int coins = Currency::Coins();
    ASSERT_TRUE(ClaimNow());
    EXPECT_EQ(Currency::Coins(), coins + Amount(3));
    EXPECT_EQ(Daily::Progress(), 4);
}

TEST_F(DailyRewards, AMarkFromTheYear2000CountsAsNone) {
    PlayerPrefs::SetInt("Daily::Progress", 2);
    PlayerPrefs::SetString("Daily::LastMark", "2000-12-31 23:59:59.0000000");
    Start();
    EXPECT_TRUE(daily->HasNew());
    // With the screen left alone, a mark of this moment withdraws the offer, so HasNew reads the
    // saved mark at the time of the call.
    PlayerPrefs::SetString("Daily::LastMark", Periods::WriteMark(eng::Clock::Now()));
    EXPECT_FALSE(daily->HasNew());
}

TEST_F(DailyRewards, ADamagedPositionWrapsIntoTheCycleAndIsLogged) {
    PlayerPrefs::SetInt("Daily::Progress", 100); // 100 = 14 × 7 + 2: the third day
    Start();
    const int gems = Currency::Gems();
    ASSERT_TRUE(ClaimNow());
    EXPECT_TRUE(Logged("outside the cycle"));
    EXPECT_EQ(Currency::Gems(), gems + Amount(2));
    // The folded position is what moves on: 2 + 1 = 3 is saved, not 101.
    EXPECT_EQ(Daily::Progress(), 3);
}

TEST(DailyCycle, RewardIndicesStayInsideAnyTable) {
    struct Case {
        int day;
        size_t size;
        int index;
        bool wrapped;
    };
    // The day is first folded into the cycle of seven, then into the table. INT32_MIN leaves -2,
    // which becomes 5, and -1 becomes 6. Day 5 in a table of 3 gives 5 - 3 = 2. The flag reports
    // the second fold alone, so day 7 of 7 gives 0 without it. An empty table answers -1.
    for (const Case c : {Case{0, 7, 0, false}, {6, 7, 6, false}, {7, 7, 0, false}, {-1, 7, 6, false}, {5, 3, 2, true},
                         {2, 3, 2, false}, {3, 1, 0, true}, {4, 0, -1, false}, {INT32_MIN, 7, 5, false}}) {
        bool wrapped = false;
        EXPECT_EQ(Periods::RewardIndex(c.day, c.size, &wrapped), c.index) << c.day << " of " << c.size;
        EXPECT_EQ(wrapped, c.wrapped) << c.day << " of " << c.size;
    }
}

// The badge follows the clock while the menu idles: a day turning mid-session shows it
// without a level in between.
TEST_F(DailyRewards, ADayPassingWhileTheMenuIdlesShowsTheBadge) {
    Start();
    ASSERT_TRUE(ClaimNow());
    // Closes the calendar, so the badge has to come from the idle menu and not from opening the
    // screen.
    PressBack(5);
    ASSERT_FALSE(daily->IsOpen());
    EXPECT_FALSE(daily->_newIcon->activeSelf());
    Later(24 * 3600.0);
    // 1800 frames, or 30 seconds at 60 frames a second, give the menu time to notice the new day.
    eng::Engine::RunFrames(30 * 60);
    EXPECT_TRUE(daily->_newIcon->activeSelf());
}
