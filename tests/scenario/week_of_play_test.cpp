// A week of play, one launch a day with the calendar moved on in between: the bot plays
// twelve levels, claims the daily reward every day and the challenges it finishes. The
// reward track grants its rewards at their levels, rewards behind videos (no videos here)
// are skipped and come back in the shop behind a video, and every coin and gem is
// accounted for by the tables.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bot/bot.h"
#include "engine/prefs/prefs.h"
#include "services/sdk/ads_sdk.h"
#include "services/sdk/record_sink.h"
#include "support/shell_world.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/screens/reward_reveal.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;
using Template::DataFiles;
using Template::RewardType;

namespace {

class WeekOfPlay : public testing_support::ShellWorld {
protected:
    void SetUp() override {
        ShellWorld::SetUp();
        // The thank-you popup pays coins outside the tables under test.
        PlayerPrefs::SetInt("FirstTimeEverRateUs", 1);
    }
    static void NoVideos() {
        Tessary::Services::OutsideServices::UseAds(std::make_shared<sdk::RecordingAdsSdk>(
            std::make_shared<sdk::RecordingSink>(), sdk::AdsSdkOptions{.mode = sdk::AdsMode::None}));
    }
    // One launch: the bot plays `levels` levels and runs its errands; the day ends as the
    // next level starts (the reveal and the menu's errands done). Answers the bot's lines.
    std::vector<nlohmann::json> PlayADay(int day, int levels) {
        if (day > 0) Restart();
        NoVideos();
        Launch(30);
        offered = nullptr;
        std::FILE* out = std::tmpfile();
        glacimel::bot::AutoplayConfig config;
        config.levels = levels + 1;
        config.ads = glacimel::bot::AdsPolicy::None;
        config.claimRewards = true;
        config.out = out;
        glacimel::bot::Autoplay bot(config);
        eng::Engine::SetInputSource(bot.input());
        int frames = 0;
        while (eng::Engine::Step() && bot.Tick() && frames < 60 * 900) {
            ++frames;
            NoteGrants();
            if (bot.levelsDone() >= levels && flow->InGame()) break;
        }
        EXPECT_EQ(bot.levelsDone(), levels) << "day " << day;
        EXPECT_EQ(bot.exitStatus(), 0) << "day " << day << ": the bot got stuck";
        std::vector<nlohmann::json> lines;
        std::rewind(out);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) lines.push_back(nlohmann::json::parse(buffer));
        std::fclose(out);
        return lines;
    }
    // Rewards claimed on the reveal. The bot claims what is reached and not behind a video
    // (with no videos it says "No thanks" to those), and the scene goes in the frame of the
    // claim: an offer seen in one frame and gone (or claimed) in the next was claimed. An
    // offer still showing when the bot stops was not.
    void NoteGrants() {
        auto* reveal = eng::FindObjectOfType<Template::RewardReveal>();
        if (offered && (!reveal || reveal->GetReward() != offered || reveal->done())) granted.insert(offered);
        offered = reveal && !reveal->done() && reveal->GetReward() && reveal->Reached() && !reveal->NeedsVideo()
                      ? reveal->GetReward()
                      : nullptr;
    }
    // Claims since the last look, each challenge once per start of its period.
    void CollectClaims() {
        for (const auto& c : DataFiles::Challenges()) {
            if (!Challenges::IsCompleted(c.Id)) continue;
            const std::string category = c.Id.substr(0, c.Id.find('.'));
            claims.insert(c.Id + "@" + PlayerPrefs::GetString("Challenges::LastMark::" + category, ""));
        }
    }
    const Template::ChallengeData* Challenge(const std::string& claim) const {
        const std::string id = claim.substr(0, claim.find('@'));
        for (const auto& c : DataFiles::Challenges())
            if (c.Id == id) return &c;
        return nullptr;
    }

    std::set<std::string> claims;
    std::set<const Template::LevelRewardData*> granted;
    const Template::LevelRewardData* offered = nullptr;
};

} // namespace

TEST_F(WeekOfPlay, TwelveLevelsAndSevenDailyClaimsAddUpToTheTables) {
    // Four levels on the first day finish the daily "play 3" and "win 3" goals.
    const int perDay[7] = {4, 2, 1, 1, 2, 1, 1};
    long long levelCoins = 0;
    int levels = 0;
    for (int day = 0; day < 7; ++day) {
        // A day and a quarter of an hour later each time: every claim is due.
        eng::Clock::Set(kStart + day * (86400.0 + 900.0));
        for (const auto& line : PlayADay(day, perDay[day])) {
            levelCoins += line["coins"].get<int>();
            ++levels;
            EXPECT_NE(line["kind"], "special") << "no videos: the VIP offers are skipped";
        }
        EXPECT_EQ(Daily::Progress(), (day + 1) % 7) << "day " << day;
        EXPECT_EQ(Daily::LastMark(), eng::Clock::Now()) << "day " << day;
        CollectClaims();
    }
    ASSERT_EQ(levels, 12);
    // One more launch: the menu grants passed unlocks the last reveal did not get to.
    Restart();
    Launch();
    EXPECT_EQ(GameData::Level(), 13);
    EXPECT_FALSE(claims.empty()) << "the bot claimed finished challenges";

    // Every coin and gem comes from a table.
    long long coins = Currency::DefaultCoins + levelCoins, gems = Currency::DefaultGems;
    for (const auto& d : DataFiles::DailyRewards()) (d.Type == RewardType::Gems ? gems : coins) += d.Amount;
    for (const std::string& claim : claims) {
        const auto* c = Challenge(claim);
        ASSERT_NE(c, nullptr);
        if (c->RewardType == RewardType::Coins) coins += c->RewardAmount;
        if (c->RewardType == RewardType::Gems) gems += c->RewardAmount;
    }
    for (const auto* r : granted) {
        if (r->Type == RewardType::Coins) coins += r->RewardAmount;
        if (r->Type == RewardType::Gems) gems += r->RewardAmount;
    }
    EXPECT_GE(granted.size(), 6u) << "the track's rewards were revealed and granted";
    const auto skipped = Template::LevelRewardData::SkippedRewards();
    EXPECT_FALSE(skipped.empty());
    for (const auto& r : DataFiles::LevelRewards()) {
        if (!r.Special.empty() || r.Type != RewardType::Unlock) continue;
        const bool isSkipped = std::find(skipped.begin(), skipped.end(), r.RewardId) != skipped.end();
        const int owned = Items::GetItems(r.RewardId);
        if (r.Level >= GameData::Level() && !granted.count(&r)) {
            EXPECT_EQ(owned, 0) << r.RewardId << " is still ahead";
        } else if (isSkipped) {
            EXPECT_TRUE(r.RV) << r.RewardId << ": only rewards behind a video are skipped (no videos here)";
            EXPECT_EQ(owned, 0) << r.RewardId;
            const auto* item = DataFiles::FindItem(r.RewardId);
            ASSERT_NE(item, nullptr) << r.RewardId;
            EXPECT_EQ(item->Price, -1) << r.RewardId << " comes back in the shop behind a video";
        } else {
            EXPECT_EQ(owned, 1) << r.RewardId << " is granted once its level is passed";
        }
    }
    EXPECT_EQ(Currency::Coins(), coins);
    EXPECT_EQ(Currency::Gems(), gems);
}
