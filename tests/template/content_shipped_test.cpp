// The shipped content under assets/data: it must pass the start-up validation and give the
// game what its rules rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "engine/audio/synth/synth.h"
#include "engine/prefs/prefs.h"
#include "game/data/data.h"
#include "template/data/data_files.h"

using namespace Tessary::HyperCasual;
using Glacimel::Data;
using Template::DataFiles;
using Template::ItemData;
using Template::LevelRewardData;
using Template::RewardType;

namespace {

// Reads the content tables that ship with the game and checks them against what the rules, shop
// and reward track need. The fixture starts each test with an empty store and the default content
// root, so nothing counts as owned or skipped. Most tests walk a table, gather ids, kinds or
// prices into sets and counters, and then compare these with a minimum or an exact set. Minimums
// leave room for new content, while exact sets must be changed together with the tables. Several
// checks join tables by id, so a renamed id can fail in a test about another table.
class ShippedContent : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerPrefs::Use(std::make_unique<eng::MemoryPrefsStore>());
        // Drops a content root that an earlier test in the same process may have set.
        Template::ContentPaths::Reset();
    }
    static bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
    // Price alone doesn't decide: reward and video unlocks can have a price of 0 or -1 and still
    // have to be earned.
    static bool Free(const ItemData& i) { return i.Type != RewardType::Unlock && i.Price <= 0; }
    // rfind with position 0 matches at the start of the id only, so "syrup." doesn't pick up an id
    // that merely contains it.
    static std::vector<std::string> IdsUnder(const char* prefix) {
        std::vector<std::string> out;
        for (const auto& i : DataFiles::Items())
            if (i.Id.rfind(prefix, 0) == 0) out.push_back(i.Id);
        return out;
    }
};

} // namespace

TEST_F(ShippedContent, PassesTheStartUpValidation) {
    std::string all;
    // Joins the problems into one string, so a failure prints the whole list at once instead of
    // stopping at the first.
    for (const auto& p : Data::Problems()) all += p.ToString() + "\n";
    EXPECT_EQ(all, "");
    // Runs the throwing form of the validation as well as the list above.
    EXPECT_NO_THROW(Data::ValidateAll());
}

TEST_F(ShippedContent, StageTablesOfferEnoughVarietyAndTheSpecialAndBonusItems) {
    const auto& bottles = Data::Bottles();
    int regular = 0;
    std::set<std::string> bonusKinds;
    for (const auto& b : bottles) {
        // Bonus ids are sorted out first, then special ones; whatever is left counts as a regular
        // bottle.
        if (Has(b.Id, "bonus.")) {
            for (const char* kind : {"cow", "skull", "puke"})
                if (Has(b.Id, kind)) bonusKinds.insert(kind);
        } else if (!Has(b.Id, "special.")) {
            ++regular;
        }
    }
    EXPECT_GE(regular, 6);
    // The kinds are in a set, so three bottles of one kind would still count as 1 and fail.
    EXPECT_EQ(bonusKinds.size(), 3u);
    for (const char* name : {"queen", "dragon"}) {
        EXPECT_NE(Data::FindBottle(std::string("bottles.special.") + name), nullptr) << name;
        // The bottle above needs an exact id, but a candy may have any id that contains both
        // "special." and the name.
        const bool candy = std::any_of(Data::Candies().begin(), Data::Candies().end(), [&](const auto& c) {
            return Has(c.Id, "special.") && Has(c.Id, name);
        });
        EXPECT_TRUE(candy) << name;
    }
    // A free bottle with "1" in its id is what level 1 offers.
    const bool levelOne = std::any_of(bottles.begin(), bottles.end(), [](const auto& b) {
        // The bottle table holds no price, so it is joined with the shop item of the same id; a
        // bottle without an item doesn't count.
        const ItemData* item = DataFiles::FindItem(b.Id);
        return Has(b.Id, "1") && item && Free(*item);
    });
    EXPECT_TRUE(levelOne);

    const int candies = static_cast<int>(std::count_if(Data::Candies().begin(), Data::Candies().end(),
                                                       [](const auto& c) { return !Has(c.Id, "special."); }));
    EXPECT_GE(candies, 8);
    for (const char* kind : {"bear", "bean", "star", "heart", "drop", "cube", "ring"})
        EXPECT_NE(Data::FindCandy(std::string("candies.") + kind), nullptr) << kind;

    // Syrups are told apart by colour: every pair differs clearly.
    const auto& syrups = Data::Syrup();
    EXPECT_GE(syrups.size(), 6u);
    for (std::size_t i = 0; i < syrups.size(); ++i)
        for (std::size_t j = i + 1; j < syrups.size(); ++j) {
            // Straight-line distance between the two colours. A difference of 0.2 in red alone
            // gives 0.2 and fails; 0.2 in both red and green gives about 0.28 and passes.
            const auto& a = syrups[i].Color;
            const auto& b = syrups[j].Color;
            const float d = std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
            EXPECT_GT(d, 0.25f) << syrups[i].Id << " vs " << syrups[j].Id;
        }
    EXPECT_EQ(Data::FindSyrup("syrup.strawberry")->Color, eng::Color::FromHex("#FF4D6D"));

    EXPECT_GE(Data::Stencil().size(), 5u);
    EXPECT_NE(Data::FindStencil("stencil.clear"), nullptr);
}

TEST_F(ShippedContent, ShopHasDefaultsPricesAndVideoItemsInEveryCategory) {
    for (const char* id : {"customize.trinket.tips", "customize.hands.gloves", "truck.shape.small", "truck.skin.blue",
                           "truck.sign.none", "stencil.clear"}) {
        const ItemData* item = DataFiles::FindItem(id);
        // ASSERT ends the test here, because the next line dereferences the item.
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(Free(*item)) << id;
    }
    ASSERT_NE(DataFiles::FindItem("tools.nitrogen"), nullptr);
    for (const char* skin : {"blue", "pink", "mint", "lemon", "lilac"})
        EXPECT_NE(DataFiles::FindItem(std::string("truck.skin.") + skin), nullptr) << skin;

    // Each shop group has something to buy with coins, a video unlock and a reward unlock,
    // so every kind of cell shows up in every tab.
    for (const char* group : {"bottles.", "candies.", "syrup.", "stencil.", "customize.trinket.", "customize.hands.",
                              "truck.shape.", "truck.skin.", "truck.sign."}) {
        bool coins = false, video = false, unlock = false;
        for (const auto& id : IdsUnder(group)) {
            const ItemData* i = DataFiles::FindItem(id);
            coins = coins || (i->Type == RewardType::Coins && i->Price > 0);
            video = video || (i->Type == RewardType::Unlock && i->Price == -1);
            unlock = unlock || i->Type == RewardType::Unlock;
        }
        EXPECT_TRUE(coins && video && unlock) << group;
    }

    // Balanced for ~50 coins a level: the cheapest buy is two levels away, nothing costs
    // more than about ten levels of play.
    int cheapest = 1 << 30, dearest = 0;
    for (const auto& i : DataFiles::Items())
        if (i.Type == RewardType::Coins && i.Price > 0) {
            // The cheapest price starts at a huge value, so a shop without any coin item fails the
            // limit below instead of passing unnoticed.
            cheapest = std::min(cheapest, i.Price);
            dearest = std::max(dearest, i.Price);
        }
    EXPECT_LE(cheapest, 100);
    EXPECT_LE(dearest, 600);
}

TEST_F(ShippedContent, EveryRewardOnlyItemCanBeWon) {
    // Gathers the ids that levels, challenges and daily rewards give out. One source is enough for
    // an item to count as obtainable.
    std::set<std::string> rewarded;
    for (const auto& r : DataFiles::LevelRewards()) rewarded.insert(r.RewardId);
    for (const auto& c : DataFiles::Challenges()) rewarded.insert(c.RewardId);
    for (const auto& d : DataFiles::DailyRewards()) rewarded.insert(d.RewardId);
    for (const auto& i : DataFiles::Items()) {
        // Bonus bottles are the gifts of bonus levels; video items can always be unlocked.
        if (i.Type != RewardType::Unlock || i.Price == -1 || Has(i.Id, "bonus.")) continue;
        // An item that has to be won but appears in no reward table would stay locked for good, so
        // a new one needs a reward record too.
        EXPECT_TRUE(rewarded.count(i.Id)) << i.Id << " can never be obtained";
    }
}

TEST_F(ShippedContent, TheRewardTrackRunsPastLevelThirtyWithVideoAndSpecialRewards) {
    const auto& track = DataFiles::LevelRewards();
    std::set<int> levels;
    int rv = 0;
    std::map<std::string, int> specials;
    for (const auto& r : track) {
        if (r.Special.empty()) {
            levels.insert(r.Level);
            // Nothing regular may sit at level 1, so that a fresh player's first reward lies ahead
            // at level 2.
            EXPECT_GE(r.Level, 2);
        } else {
            ++specials[r.Special];
            // Below every reward-track position, so the regular lookups pass it by.
            EXPECT_EQ(r.Level, 0) << r.ToString();
        }
        if (r.RV) ++rv;
        EXPECT_TRUE(r.RewardPrefab) << r.ToString();
    }
    // The set is sorted, so its last element is the highest reward level.
    EXPECT_GE(*levels.rbegin(), 30);
    // Counts distinct levels: two rewards at the same level add one.
    EXPECT_GE(levels.size(), 20u);
    EXPECT_GE(rv, 3);
    // The special preview shows exactly two rewards of a special name.
    EXPECT_EQ(specials, (std::map<std::string, int>{{"dragon", 2}, {"queen", 2}}));
    // Uses the game's own ordering, in which a video reward comes after a plain one of the same
    // level. Equal neighbours still count as sorted.
    EXPECT_TRUE(std::is_sorted(track.begin(), track.end(), LevelRewardData::Comparer));

    // A fresh player sees the level-2 reward coming, and each VIP's first reward.
    int last = -1;
    const LevelRewardData* first = LevelRewardData::GetRewardFor(1, last);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Level, 2);
    // The special rewards at level 0 are what lies below level 1, hence 0.
    EXPECT_EQ(last, 0);
    ASSERT_NE(LevelRewardData::GetRewardForSpecial("queen"), nullptr);
    // The queen's bottle has to come before her other reward in the track, since the first match
    // is the one offered.
    EXPECT_EQ(LevelRewardData::GetRewardForSpecial("queen")->RewardId, "bottles.special.queen");
    EXPECT_EQ(LevelRewardData::GetAllRewardForSpecial("dragon").size(), 2u);
}

TEST_F(ShippedContent, CalendarChallengesNotificationsAndSounds) {
    const auto& days = DataFiles::DailyRewards();
    ASSERT_EQ(days.size(), 7u);
    // The table must be in day order without gaps: index 0 holds day 1 and index 6 holds day 7.
    for (int d = 0; d < 7; ++d) EXPECT_EQ(days[d].Day, d + 1);

    const auto& challenges = DataFiles::Challenges();
    EXPECT_GE(challenges.size(), 12u);
    std::set<std::string> periods, keys;
    int hidden = 0;
    for (const auto& c : challenges) {
        // The period is the part before the first dot: "daily.games.3" gives "daily". An id
        // without a dot is taken whole and fails the comparison below.
        periods.insert(c.Id.substr(0, c.Id.find('.')));
        keys.insert(c.DataKey);
        if (Has(c.Id, "hidden")) ++hidden;
    }
    // An exact match, so a new period prefix has to be added here as well.
    EXPECT_EQ(periods, (std::set<std::string>{"daily", "weekly", "monthly", "global"}));
    EXPECT_EQ(hidden, 1);
    for (const char* key : {"Games", "Wins", "Loses", "FirstBuy"}) EXPECT_TRUE(keys.count(key)) << key;
    // Any other counter is the id of a candy or syrup the squeeze counts.
    for (const auto& key : keys) {
        if (key == "Games" || key == "Wins" || key == "Loses" || key == "FirstBuy") continue;
        // A key that is neither a known counter nor a candy or syrup id, such as a misspelt one,
        // fails here.
        EXPECT_TRUE(Data::FindCandy(key) || Data::FindSyrup(key)) << key;
    }

    const auto& notes = DataFiles::Notifications();
    EXPECT_GE(notes.size(), 3u);
    // Compares durations, whatever unit the record uses: 60 minutes pass and 59 fail.
    for (const auto& n : notes) EXPECT_GE(n.Time(), std::chrono::hours(1)) << n.ToString();

    // Every sound names a clip of the synthesised set.
    const auto clips = eng::synth::SynthesizeClipSet(8000);
    const auto& a = DataFiles::AudioData();
    // The names are listed by hand, so a sound added to the audio data is checked only once it is
    // added here too.
    for (const std::string* name : {&a.ButtonPress, &a.Win, &a.Win2, &a.Lose, &a.Claim, &a.Next, &a.Woosh, &a.Done, &a.CapPop})
        EXPECT_TRUE(clips.Find(*name)) << *name;
}
