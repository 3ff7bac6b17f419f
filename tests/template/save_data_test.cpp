/*
 * Exercises the static save classes against the PlayerPrefs store beneath them. The tests work
 * from both sides: some call a setter and read the raw key, others plant a raw value and ask the
 * getter what it makes of it. Changes also raise analytics events, which the tests fetch by name
 * from the fixture. The fixture pins the starting balances, so the expected amounts follow from
 * the numbers in each test.
 */
#include <gtest/gtest.h>

#include "support/game_world.h"
#include "template/save/save_data.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;
using testing_support::GameWorld;

namespace {
class SaveData : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // These defaults are statics shared by the whole test process, so they are set before each
        // test and set again after it. Starting at 0 gems lets a test expect exactly what it adds.
        Currency::DefaultCoins = 100;
        Currency::DefaultGems = 0;
    }
    void TearDown() override {
        Currency::DefaultCoins = 100;
        Currency::DefaultGems = 100;
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(SaveData, AFreshStoreReadsDefaultsAndReadsNeverWrite) {
    EXPECT_EQ(GameData::Level(), 1);
    EXPECT_EQ(GameData::Version(), "");
    EXPECT_EQ(Currency::Coins(), 100);
    EXPECT_EQ(Currency::Gems(), 0);
    EXPECT_TRUE(Settings::Haptics());
    EXPECT_TRUE(Settings::Sound());
    EXPECT_EQ(Items::GetItems("bottles.classic"), 0);
    EXPECT_EQ(Items::GetSelected("truck.skin", ""), "");
    EXPECT_EQ(Challenges::GetDataValue("Games"), 0);
    // Has to stay after the reads above: a getter that stored its default would leave a key behind
    // for this line to find.
    EXPECT_TRUE(PlayerPrefs::Current().Keys("").empty());
}

TEST_F(SaveData, SpendingMoreThanTheBalanceStopsAtZeroAndReportsTheFullAmount) {
    // 100 - 250 would be -150. The balance stops at 0, while the event still carries the 250 that
    // was asked for, not the 100 that was there.
    Currency::ChangeCoin(-250);
    EXPECT_EQ(Currency::Coins(), 0);
    auto lose = analytics().Named("LoseResource");
    ASSERT_EQ(lose.size(), 1u);
    EXPECT_EQ(lose[0]["values"]["Amount"], -250.0);
    EXPECT_EQ(lose[0]["values"]["CurrencyName"], "Coins");
    Currency::ChangeGem(5);
    EXPECT_EQ(Currency::Gems(), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("Currency::Gem"), 5);
}

TEST_F(SaveData, ItemsCountUpAndTheSelectedKeyKeepsItsDoubledWord) {
    Items::AddItems("candies.bear", 1, "Store");
    Items::AddItems("candies.bear", 1, "Store");
    EXPECT_EQ(Items::GetItems("candies.bear"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Items::Owns::candies.bear"), 2);
    Items::SetSelected("truck.skin", "truck.skin.blue");
    // The stored key is part of the save format. Dropping the repeated word would leave selections
    // already saved under a key nobody reads.
    EXPECT_EQ(PlayerPrefs::GetString("Items::Used::Used::truck.skin"), "truck.skin.blue");
    EXPECT_EQ(Items::GetSelected("truck.skin", ""), "truck.skin.blue");
    EXPECT_EQ(analytics().Named("ItemAcquired").size(), 2u);
    EXPECT_EQ(analytics().Named("SelectItem").size(), 1u);
}

// Stored counters are outside input: at the limit they stay there instead of wrapping.
TEST_F(SaveData, CountersSaturateAndALevelBelowOneReadsAsTheFirst) {
    PlayerPrefs::SetInt("GameData::Level", INT32_MAX);
    GameData::LevelUp();
    GameData::LevelUp();
    EXPECT_EQ(GameData::Level(), INT32_MAX);
    // LevelUp counts from the corrected level, not from the raw number: a stored -5 reads as 1 and
    // then becomes 2, not -4.
    for (int stored : {0, -5, INT32_MIN}) {
        PlayerPrefs::SetInt("GameData::Level", stored);
        EXPECT_EQ(GameData::Level(), 1) << stored;
        GameData::LevelUp();
        EXPECT_EQ(GameData::Level(), 2) << stored;
    }
    PlayerPrefs::SetInt("Items::Owns::candies.bear", INT32_MAX);
    Items::AddItems("candies.bear", 1, "Store");
    EXPECT_EQ(Items::GetItems("candies.bear"), INT32_MAX);
    // From INT32_MIN to INT32_MAX the change is 4294967295, more than a 32-bit int can hold.
    PlayerPrefs::SetInt("Challenges::Data::Games", INT32_MIN);
    Challenges::SetDataValue("Games", INT32_MAX); // the reported step does not wrap either
    EXPECT_EQ(Challenges::GetDataValue("Games"), INT32_MAX);
}

TEST_F(SaveData, OnlyAStoredOneCountsAsOn) {
    Settings::ChangeHaptics(false);
    EXPECT_EQ(PlayerPrefs::GetInt("Settings::Haptics"), 0);
    EXPECT_FALSE(Settings::Haptics());
    // 2 is neither of the values a switch stores. A plain "not zero" test would take it for on.
    PlayerPrefs::SetInt("Settings::Sound", 2);
    EXPECT_FALSE(Settings::Sound());
    Settings::ChangeSound(true);
    EXPECT_TRUE(Settings::Sound());
    auto changed = analytics().Named("SettingsChanged");
    // The raw SetInt above goes past Settings and raises no event, so only the two Change calls
    // are counted.
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0]["values"]["Haptics"], false);
    EXPECT_EQ(changed[1]["values"]["Sound"], true);
}

TEST_F(SaveData, ChallengeMarksRoundTripAndABadMarkReadsAsZero) {
    Challenges::SetLastMark("daily");
    const std::string stored = PlayerPrefs::GetString("Challenges::LastMark::daily");
    // An exact text can be expected only because the fixture holds the clock at a fixed moment.
    EXPECT_EQ(stored, "2026-06-15 13:05:09.0000000");
    EXPECT_EQ(Challenges::GetLastMark("daily").hour, 13);
    PlayerPrefs::SetString("Challenges::LastMark::weekly", "yesterday");
    EXPECT_EQ(Challenges::GetLastMark("weekly").year, 1);
    EXPECT_TRUE(Logged("Could not parse last mark for weekly"));
    // A mark that was never stored reads as year 1, the same as an unreadable one, so the value
    // alone does not tell the two apart.
    EXPECT_EQ(Challenges::GetLastMark("monthly").year, 1);

    Challenges::SetDataValue("Games", 3);
    Challenges::SetDataValue("Games", 5);
    auto steps = analytics().Named("AchievementStep");
    // The first step is 3 - 0 = 3 and the second 5 - 3 = 2, while Total carries the whole count.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1]["args"]["step"], 2) << "the change, new minus old";
    EXPECT_EQ(steps[1]["values"]["Total"], 5.0);
    Challenges::Complete("daily.games.1");
    EXPECT_TRUE(Challenges::IsCompleted("daily.games.1"));
    Challenges::Reset("daily.games.1");
    EXPECT_FALSE(Challenges::IsCompleted("daily.games.1"));
}
