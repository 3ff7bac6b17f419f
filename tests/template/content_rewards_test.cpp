// The reward lookups, customer special names, notification times and record text forms.
#include <gtest/gtest.h>

#include <stdexcept>

#include "content_fixture.h"
#include "game/data/data.h"
#include "template/data/data_files.h"

using namespace Tessary::HyperCasual;
using Template::LevelRewardData;
using Template::NotificationData;

namespace {

// Checks the reward lookups against a small hand-written table, then the customer name rules,
// notification lengths and log texts. The fixture builds on the temporary folder and in-memory
// store of its base, so each lookup test starts with nothing owned or skipped. A test changes the
// store or the table file between calls, and the next lookup must show the change. The store
// carries over from step to step inside a test, so the order of its steps matters. The later tests
// need no fixture, as they work on plain strings and records filled in by hand.
class RewardLookups : public content_testing::ContentFolder {
protected:
    // The base must run first, because it creates the folder that Write() puts the file in.
    void SetUp() override {
        ContentFolder::SetUp();
        // File order differs from the sorted order on purpose.
        Write("level_rewards.json", R"([
          {"Level": 8, "Icon": "", "Type": "Unlock", "RewardId": "r.eight", "RewardAmount": 1},
          {"Level": 3, "Icon": "", "Type": "Unlock", "RewardId": "r.three", "RewardAmount": 1},
          {"Level": 5, "Icon": "", "Type": "Unlock", "RewardId": "r.five", "RewardAmount": 1},
          {"Level": 0, "Icon": "", "Type": "Unlock", "RewardId": "s.dragon.capital", "RewardAmount": 1, "Special": "Dragon"},
          {"Level": 0, "Icon": "", "Type": "Unlock", "RewardId": "s.dragon.one", "RewardAmount": 1, "Special": "dragon"},
          {"Level": 0, "Icon": "", "Type": "Unlock", "RewardId": "s.dragon.two", "RewardAmount": 1, "Special": "dragon"},
          {"Level": 0, "Icon": "", "Type": "Unlock", "RewardId": "s.queen", "RewardAmount": 1, "Special": "queen"}])");
    }
    // Turns a null result into "none", so a failed comparison prints a readable id and a missing
    // reward doesn't crash the test.
    static std::string IdOf(const LevelRewardData* r) { return r ? r->RewardId : "none"; }
    // Keeps the order of the lookup's result, so comparisons check sorting as well as membership.
    // The pointers must not be null.
    static std::vector<std::string> Ids(const std::vector<const LevelRewardData*>& rs) {
        std::vector<std::string> out;
        for (const auto* r : rs) out.push_back(r->RewardId);
        return out;
    }
};

} // namespace

TEST_F(RewardLookups, TheNextRegularRewardPassesOwnedAndSkippedOnesAndReportsTheLastLevel) {
    int last = -1;
    // The out value is the highest reward level below the one asked for: with levels 3, 5 and 8,
    // asking from 5 finds 5 itself and reports 3.
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardFor(5, last)), "r.five");
    EXPECT_EQ(last, 3);
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardFor(1, last)), "r.three");
    EXPECT_EQ(last, 0); // the level-0 special rewards lie below level 1 and are passed by

    Own("r.five");
    // Owning r.five moves the offer on to level 8, but the reported level stays 3, since it
    // depends on the level asked for and not on the reward found.
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardFor(5, last)), "r.eight");
    EXPECT_EQ(last, 3);
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardFor(5)), "r.eight");

    // Ownership is cleared first, so that the skip list alone explains why r.five is passed by.
    eng::PlayerPrefs::DeleteKey(Items::OwnsKey("r.five"));
    // The stray commas check that empty pieces in the stored list do no harm.
    Skip(",r.five,,");
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardFor(4, last)), "r.eight");
    EXPECT_EQ(last, 3);

    // With no reward left the result is null, yet the out value is still filled in, here with 8.
    EXPECT_EQ(LevelRewardData::GetRewardFor(9, last), nullptr);
    EXPECT_EQ(last, 8);

    // The list of all rewards ahead drops owned ones but keeps skipped ones.
    Own("r.eight");
    // The file lists 8, 3, 5, so this order shows that the result is sorted by level.
    EXPECT_EQ(Ids(LevelRewardData::GetAllRewardFor(3)), (std::vector<std::string>{"r.three", "r.five"}));
    EXPECT_TRUE(LevelRewardData::GetAllRewardFor(9).empty());
}

TEST_F(RewardLookups, AtEqualLevelTheNonVideoRewardIsOfferedFirst) {
    // The video record stands first in the file, so getting "plain" first proves that the tie is
    // broken by the RV flag and not by file order.
    Write("level_rewards.json", R"([
      {"Level": 5, "Icon": "", "Type": "Unlock", "RewardId": "video", "RewardAmount": 1, "RV": true},
      {"Level": 5, "Icon": "", "Type": "Unlock", "RewardId": "plain", "RewardAmount": 1}])");
    Reload();
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardFor(5)), "plain");
    Own("plain");
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardFor(5)), "video");
}

TEST_F(RewardLookups, SpecialRewardsMatchTheLowerCaseNameExactly) {
    // Customer names give lower-case special names, so the record spelt "Dragon" never
    // matches a customer.
    const std::string dragon = Glacimel::SpecialName("Special_Dragon");
    // Both lower-case records are at level 0 without a video flag, and the one written first in
    // the file is offered first.
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardForSpecial(dragon)), "s.dragon.one");
    // A prefix is not enough: the whole special name has to match.
    EXPECT_EQ(LevelRewardData::GetRewardForSpecial("drag"), nullptr);
    EXPECT_EQ(LevelRewardData::GetRewardForSpecial(""), nullptr);
    EXPECT_EQ(Ids(LevelRewardData::GetAllRewardForSpecial("dragon")), (std::vector<std::string>{"s.dragon.one", "s.dragon.two"}));

    Own("s.dragon.one");
    EXPECT_EQ(IdOf(LevelRewardData::GetRewardForSpecial("dragon")), "s.dragon.two");
    // Skip() replaces the whole stored list. With one dragon reward owned and the other skipped,
    // nothing is left to offer.
    Skip("s.dragon.two");
    EXPECT_EQ(LevelRewardData::GetRewardForSpecial(dragon), nullptr) << "the record spelt Dragon is never offered";
    // Skipped but unowned rewards still count for the preview list.
    EXPECT_EQ(Ids(LevelRewardData::GetAllRewardForSpecial("dragon")), (std::vector<std::string>{"s.dragon.two"}));
    // An empty name does not sweep in the regular track.
    EXPECT_TRUE(LevelRewardData::GetAllRewardForSpecial("").empty());
}

TEST(CustomerNames, SpecialNamesComeFromTheRightPieceInLowerCase) {
    using Glacimel::SpecialName;
    // The name is cut at each "Special_" and empty pieces are dropped. With two or more pieces the
    // second one counts, otherwise the single one: "Ice_", "Fire_", "X" gives "fire_", with its
    // underscore kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Special_Dragon", "dragon"},
        {"Special_Queen", "queen"},
        {"Prefix Special_Dragon", "dragon"},        // two pieces: the second
        {"Special_", ""},                           // no piece left
        {"Special_Special_Queen", "queen"},         // empty pieces dropped
        {"Special_Ice_Special_Fire_Special_X", "fire_"},
        {"Regular Bob", "regular bob"},             // no marker: the whole name
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(SpecialName(name), expected) << name;

    EXPECT_TRUE(Glacimel::IsSpecialCustomer("Customer_Special_Queen"));
    EXPECT_FALSE(Glacimel::IsSpecialCustomer("special_queen")); // the marker is case-sensitive
    // The two spellings show that, unlike the special marker, this match ignores case.
    EXPECT_TRUE(Glacimel::IsBonusCustomer("GiftGuy"));
    EXPECT_TRUE(Glacimel::IsBonusCustomer("BIG_GIFT"));
    EXPECT_FALSE(Glacimel::IsBonusCustomer("Special_Queen"));
}

TEST(NotificationTime, EachTypeGivesItsUnitAndAnyOtherIsOutOfRange) {
    using T = NotificationData::TimeType;
    // Expected values are in seconds: 4 hours are 4 * 3600 = 14400, and 2 days are 2 * 86400 =
    // 172800.
    const std::vector<std::tuple<int, T, long long>> cases = {
        {45, T::Seconds, 45}, {3, T::Minutes, 180}, {4, T::Hours, 14400}, {2, T::Days, 172800}, {0, T::Days, 0}};
    for (const auto& [num, type, seconds] : cases) {
        NotificationData n;
        n.Num = num;
        n.Type = type;
        EXPECT_EQ(n.Time().count(), seconds);
    }
    NotificationData bad;
    bad.Num = 1;
    // A value outside the four units above, as a cast from a bad number could give.
    bad.Type = static_cast<T>(7);
    EXPECT_THROW((void)bad.Time(), std::out_of_range);
    EXPECT_NO_THROW((void)bad.ToString()); // a log line never throws
}

TEST(RecordText, TextFormsForTheLog) {
    using namespace Template;
    LevelRewardData lr;
    lr.Level = 5;
    lr.Type = RewardType::Unlock;
    lr.RewardId = "bottles.heart";
    lr.RewardAmount = 1;
    EXPECT_EQ(lr.ToString(), "Level: 5, Type: Unlock, RewardId: bottles.heart, RewardAmount: 1");

    DailyRewardData dr;
    dr.Day = 3;
    dr.Type = RewardType::Gems;
    dr.Amount = 5;
    // The unset RewardId leaves its label in place with nothing after it.
    EXPECT_EQ(dr.ToString(), "Day: 3, Type: Gems, RewardId: , Amount: 5");

    ChallengeData c;
    c.AssetName = "Challenges/0";
    c.Id = "daily.games.3";
    c.Text = "Play 3 levels";
    c.DataKey = "Games";
    c.Target = 3;
    c.RewardAmount = 50;
    // RewardType is not set above, so the text also pins its default, Coins.
    EXPECT_EQ(c.ToString(), "Challenges/0 (Tessary.HyperCasual.Template.ChallengeData), Id: daily.games.3, Text: Play 3 "
                            "levels, DataKey: Games, Target: 3, RewardType: Coins, RewardId: , RewardAmount: 50");

    NotificationData n;
    n.AssetName = "Notifications/1";
    n.Title = "Hi";
    n.Message = "Come back";
    n.Num = 1;
    n.Type = NotificationData::TimeType::Days;
    // One whole day prints as a day count and a dot before the clock part; the 90 minutes below
    // have no day part.
    EXPECT_EQ(n.ToString(), "Notifications/1 (Tessary.HyperCasual.Template.NotificationData), Title: Hi, Message: Come back, "
                            "Time: 1.00:00:00");
    EXPECT_EQ(FormatTimeSpan(std::chrono::minutes(90)), "01:30:00");

    Glacimel::BottleData b;
    b.Id = "bottles.round";
    b.Icon = "icon.bottles.round";
    EXPECT_EQ(b.ToString(), "Id: bottles.round, Icon: icon.bottles.round, Prefab: "); // no prefab: empty text
    // The braces fill the fields in the order they are declared, so moving a field in StencilData
    // would break this line.
    Glacimel::StencilData s{"stencil.star", "icon.stencil.star", "tex.stencil.star"};
    EXPECT_EQ(s.ToString(), "Id: stencil.star, Icon: icon.stencil.star, Object: tex.stencil.star");
    EXPECT_EQ(Glacimel::SyrupData{"syrup.mint"}.ToString(), "Id: syrup.mint");
}
