// The reward track through the shell: the reveal scene after a won level, the chain of
// rewards already reached, special-order rewards and the way back to the menu.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "game/bottle/bottle_item.h"
#include "game/order_manager.h"
#include "support/shell_world.h"
#include "template/save/save_data.h"
#include "template/screens/result_ui.h"
#include "template/screens/reward_reveal.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;
using Template::RewardReveal;
using testing_support::ShellWorld;

namespace {

// Takes the shell from a won level to the reveal scene and back to play, and reads the outcome
// from Items and PlayerPrefs. Installed comes first, since it writes the saved level and then
// launches; WinALevel or a direct GoToRewardScreen then starts the chain. Each round waits in
// NextReveal for a reward id and answers it with a tap, and PlayGoesOn confirms that the reveal
// scene, build index 4, has gone.
class RewardTrack : public ShellWorld {
protected:
    void Installed(int level) {
        PlayerPrefs::SetInt("FirstRunFlag", 0);
        PlayerPrefs::SetInt("GameData::Level", level);
        for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) PlayerPrefs::SetInt(k, 1);
        Launch();
    }
    // Runs until the reveal offers its button; answers the reward shown ("" when the menu came first).
    std::string NextReveal() {
        // A reveal that is already done does not end the wait, so a call made right after a tap
        // waits for the next reward instead of answering the same one twice.
        eng::Engine::RunUntil([this] {
            auto* r = eng::FindObjectOfType<RewardReveal>();
            return (r && FindButton("Claim") && !r->done()) || flow->_mainMenu->activeInHierarchy();
        }, 600);
        auto* r = eng::FindObjectOfType<RewardReveal>();
        return r && !r->done() && r->GetReward() ? r->GetReward()->RewardId : std::string();
    }
    // Play goes on: the menu, or straight into the next level when it is a bonus one.
    bool PlayGoesOn() {
        return eng::Engine::RunUntil([this] {
            // The reveal scene has to be gone as well, so a menu or level that is already up
            // behind it does not count as play going on.
            return !eng::SceneManager::GetSceneByBuildIndex(4).IsValid() &&
                   (flow->InGame() || (flow->_mainMenu->activeInHierarchy() && !flow->Paused()));
        }, 600);
    }
    // Ends the level through the flow instead of playing it, then leaves the result screen by
    // calling NoAd directly after a few frames.
    void WinALevel() {
        flow->GoToGameOver(true, 0, 0);
        eng::Engine::RunFrames(5);
        flow->GetResultUI()->NoAd();
    }
};

} // namespace

TEST_F(RewardTrack, AWonLevelRevealsTheRewardOfTheNewLevelAndGoesBackToTheMenu) {
    Installed(3);
    WinALevel();
    ASSERT_EQ(NextReveal(), "stencil.dots");
    EXPECT_TRUE(eng::SceneManager::GetSceneByBuildIndex(4).IsValid());
    EXPECT_FALSE(eng::SceneManager::GetSceneByBuildIndex(1).IsValid());
    ASSERT_TRUE(Tap("Claim"));
    ASSERT_TRUE(PlayGoesOn());
    EXPECT_EQ(Items::GetItems("stencil.dots"), 1);
    EXPECT_EQ(Items::GetItems("bottles.heart"), 0) << "the next reward is still ahead";
    EXPECT_FALSE(eng::SceneManager::GetSceneByBuildIndex(4).IsValid());
    // LastReward is read through the class, so it still answers after the reveal scene is
    // unloaded.
    EXPECT_EQ(RewardReveal::LastReward, "stencil.dots");
}

TEST_F(RewardTrack, TwoRewardsOfOneLevelAreRevealedOneAfterTheOtherTheSecondBehindAVideo) {
    Installed(9);
    WinALevel();
    ASSERT_EQ(NextReveal(), "truck.shape.van");
    ASSERT_TRUE(Tap("Claim"));
    ASSERT_EQ(NextReveal(), "bottles.star");
    EXPECT_TRUE(eng::FindObjectOfType<RewardReveal>()->NeedsVideo());
    ASSERT_TRUE(Tap("Claim")); // the recording ads finish at once
    ASSERT_TRUE(PlayGoesOn());
    EXPECT_EQ(Items::GetItems("truck.shape.van"), 1);
    EXPECT_EQ(Items::GetItems("bottles.star"), 1);
    // The claws lie further along the track than the level reached here, so the chain has to stop
    // after the star.
    EXPECT_EQ(Items::GetItems("customize.hands.claws"), 0);
}

TEST_F(RewardTrack, ASkippedVideoRewardIsNeverOfferedAgainNorGrantedOnTheWay) {
    Installed(9);
    WinALevel();
    ASSERT_EQ(NextReveal(), "truck.shape.van");
    ASSERT_TRUE(Tap("Claim"));
    ASSERT_EQ(NextReveal(), "bottles.star");
    ASSERT_TRUE(Tap("NoThanks"));
    ASSERT_TRUE(PlayGoesOn());
    EXPECT_EQ(PlayerPrefs::GetString("SkippedRewards", ""), "bottles.star");
    // Moves the saved level on to 13 by hand and refreshes without any reveal: the claws are
    // granted silently, while the star stays at 0 because its id is in SkippedRewards.
    PlayerPrefs::SetInt("GameData::Level", 13);
    Template::GameInfo::_RefreshRewards();
    EXPECT_EQ(Items::GetItems("bottles.star"), 0);
    EXPECT_EQ(Items::GetItems("customize.hands.claws"), 1) << "passed rewards are granted on the way";
}

TEST_F(RewardTrack, ASpecialCustomersTwoRewardsAreGrantedAtOnce) {
    Installed(8);
    // Names the special customer directly instead of serving one; the reward screen is then opened
    // without a win, so the level stays at 8.
    Glacimel::OrderManager::LastPrefab = "Special_Queen";
    flow->GoToRewardScreen(false, false);
    ASSERT_EQ(NextReveal(), "bottles.special.queen");
    ASSERT_TRUE(Tap("Claim"));
    ASSERT_EQ(NextReveal(), "customize.trinket.special.queen");
    ASSERT_TRUE(Tap("Claim"));
    // The regular track's reward at 8 is reached as well and follows.
    ASSERT_EQ(NextReveal(), "truck.skin.lemon");
    ASSERT_TRUE(Tap("Claim"));
    ASSERT_TRUE(PlayGoesOn());
    EXPECT_EQ(Items::GetItems("bottles.special.queen"), 1);
    EXPECT_EQ(Items::GetItems("customize.trinket.special.queen"), 1);
    EXPECT_EQ(Items::GetItems("truck.skin.lemon"), 1);
}

TEST_F(RewardTrack, ABottleRewardRestsWithItsCapClosedAndShowsFullOnceRevealed) {
    Installed(4);
    WinALevel();
    // Waits for the bottle itself, not for the Claim button, to catch it while the reveal is still
    // running.
    ASSERT_TRUE(eng::Engine::RunUntil([] {
        auto* r = eng::FindObjectOfType<RewardReveal>();
        return r && !r->done() && eng::FindObjectOfType<Glacimel::BottleItem>(true);
    }, 600));
    auto* bottle = eng::FindObjectOfType<Glacimel::BottleItem>(true);
    eng::Engine::RunFrames(2);
    EXPECT_FALSE(bottle->enabled()) << "the bottle rests while its silhouette fills";
    ASSERT_EQ(NextReveal(), "bottles.heart");
    // The pointer taken before the reveal finished is read again, so this is the same bottle woken
    // up, not a replacement.
    EXPECT_TRUE(bottle->enabled());
    EXPECT_FLOAT_EQ(bottle->GetLiquidLevel(), 1.0f);
}
