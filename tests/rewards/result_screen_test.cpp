// The result screen in the whole shell: stars, the count-up, the way on after 3 s, the
// double-coins video, moving on once, a lost level and a won bonus level.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "game/order_manager.h"
#include "support/shell_world.h"
#include "template/save/save_data.h"
#include "template/screens/result_ui.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;
using testing_support::ShellWorld;

namespace {

// Opens the result screen in the launched shell and follows it frame by frame, at 60 frames a
// second. The payout reaches the balance as the screen opens, while the number on it merely
// catches up, so the tests check the two separately. After a win the way on appears after a delay,
// and doubling the coins hides it and lets the screen leave by itself. SetUp launches the shell
// first, because the screen is fetched from its flow.
class ResultScreen : public ShellWorld {
protected:
    void SetUp() override {
        ShellWorld::SetUp();
        PlayerPrefs::SetInt("FirstRunFlag", 0);
        PlayerPrefs::SetInt("GameData::Level", 3);
        for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) PlayerPrefs::SetInt(k, 1);
        Launch();
        result = flow->GetResultUI();
        ASSERT_NE(result, nullptr);
    }
    std::string Count() const { return result->_coins->text(); }
    // Asks the whole hierarchy, so the button also counts as hidden when a parent is switched off.
    bool SkipShown() const { return result->_skip->activeInHierarchy(); }
    int StarsShown() const {
        int n = 0;
        for (const auto& s : result->_stars) n += s->activeSelf();
        return n;
    }
    Template::ResultUI* result = nullptr;
};

} // namespace

TEST_F(ResultScreen, StarsAndTheHeadlineFollowTheScore) {
    struct Case {
        float stars;
        int shown;
        bool win;
    };
    // Scores are held between 0 and 3 stars, and a half counts as a whole one: 1.5 shows two. The
    // headline turns to a win between 1 and 1.5, so a single star still shows the losing content.
    for (const Case c : {Case{-1.0f, 0, false}, {0.0f, 0, false}, {1.0f, 1, false}, {1.5f, 2, true}, {3.0f, 3, true},
                         {7.0f, 3, true}}) {
        result->SetScore(c.stars);
        EXPECT_EQ(StarsShown(), c.shown) << c.stars;
        EXPECT_EQ(result->_winContent[0]->activeSelf(), c.win) << c.stars;
        EXPECT_EQ(result->_loseContent[0]->activeSelf(), !c.win) << c.stars;
    }
}

TEST_F(ResultScreen, CoinsCountUpInASecondAndTheWayOnShowsThreeSecondsAfterOpening) {
    const int before = Currency::Coins();
    // The 20 coins passed in lie below the floor of 50 for a won level, so 50 is what gets paid
    // and counted up.
    flow->GoToGameOver(true, 0, 20);
    ASSERT_TRUE(result->IsOpen());
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(Currency::Coins(), before + 50) << "a won level pays at least 50, credited as the screen opens";
    EXPECT_TRUE(result->_claim->activeSelf());
    // Half a second into the one-second count, about 25 is expected. The bounds of 15 and 35 leave
    // room for the shape of the count and for frame rounding.
    eng::Engine::RunFrames(30);
    const int halfway = std::stoi(Count());
    EXPECT_GT(halfway, 15);
    EXPECT_LT(halfway, 35);
    eng::Engine::RunFrames(31);
    EXPECT_EQ(Count(), "50");
    eng::Engine::RunFrames(110); // 2.85 s after opening
    EXPECT_FALSE(SkipShown());
    // 30 + 31 + 110 + 12 = 183 frames, or 3.05 s, just past the three seconds.
    eng::Engine::RunFrames(12);
    EXPECT_TRUE(SkipShown());
    EXPECT_FALSE(eng::SceneManager::GetSceneByBuildIndex(2).IsValid()) << "the gameplay scene goes with the result";
    EXPECT_TRUE(result->Photo()) << "the customer's photo is taken";
}

TEST_F(ResultScreen, DoublingFiftyCoinsCreditsFiftyMoreCountsOnFromFiftyAndMovesOnByItself) {
    flow->GoToGameOver(true, 0, 0);
    const int afterPay = Currency::Coins();
    // Lets the first count-up finish at 50, so the second one has a known place to start from.
    eng::Engine::RunFrames(70);
    ASSERT_TRUE(Tap("DoubleCoins", 4));
    // The first 50 were credited on opening, so doubling adds only the difference while the reward
    // shown becomes 100.
    EXPECT_EQ(Currency::Coins(), afterPay + 50);
    EXPECT_FALSE(result->_claim->activeSelf());
    EXPECT_FALSE(SkipShown());
    EXPECT_GE(std::stoi(Count()), 50);
    EXPECT_LT(std::stoi(Count()), 60) << "the counter runs on from the old amount";
    eng::Engine::RunFrames(40);
    EXPECT_EQ(Count(), "100");
    EXPECT_EQ(result->reward(), 100);
    // Two seconds are 120 frames; the limit of 200 leaves room for the closing itself.
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return !result->IsOpen(); }, 200)) << "2 s after the count-up it moves on";
    EXPECT_EQ(Currency::Coins(), afterPay + 50) << "the video pays once";
}

TEST_F(ResultScreen, MovingOnHappensOncePerOpening) {
    flow->GoToGameOver(true, 0, 0);
    // 200 frames pass the three seconds, so the way on is already showing when the calls below
    // come.
    eng::Engine::RunFrames(200);
    // Three different ways off the screen, called with no frame between them: the first one has to
    // shut out the other two.
    result->NoAd();
    result->Back();
    result->Reload();
    // Keeps the highest number of reward scenes loaded at once, looking after each frame. A single
    // look at the end could miss a reveal that had come and gone.
    int most = 0;
    for (int frame = 0; frame < 300; ++frame) {
        eng::Engine::RunFrames(1);
        int rewardScenes = 0;
        for (int i = 0; i < eng::SceneManager::sceneCount(); ++i)
            rewardScenes += eng::SceneManager::GetSceneAt(i).buildIndex() == 4;
        most = std::max(most, rewardScenes);
    }
    EXPECT_FALSE(result->IsOpen());
    EXPECT_EQ(most, 1) << "one reveal of the level 4 reward, not one per press";
}

TEST_F(ResultScreen, ALostLevelOffersOnlyTheWayOnAndReachesTheMenu) {
    const int before = Currency::Coins();
    flow->GoToGameOver(false, 0, 30);
    ASSERT_TRUE(result->IsOpen());
    EXPECT_TRUE(SkipShown()) << "nothing to count or double: the way on shows at once";
    EXPECT_FALSE(result->_claim->activeSelf());
    EXPECT_EQ(Currency::Coins(), before);
    eng::Engine::RunFrames(10);
    ASSERT_TRUE(Tap("Continue", 5));
    // Waits for both signs of arrival: the menu is visible and the flow is no longer paused.
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return flow->_mainMenu->activeInHierarchy() && !flow->Paused(); }, 300));
    EXPECT_FALSE(result->IsOpen());
    EXPECT_FALSE(eng::SceneManager::GetSceneByBuildIndex(4).IsValid()) << "a lost level has no reward reveal";
}

TEST_F(ResultScreen, AWonBonusLevelAddsTheGiftOnce) {
    // The bonus order is held in two static values, set here by hand. Opening the won result hands
    // over the gift and empties both, so a later opening finds no gift to add again.
    Glacimel::OrderManager::Prefab = eng::PrefabRef("GiftGuy");
    Glacimel::OrderManager::Gift = "bottles.bonus.cow";
    result->Open(true, 50);
    EXPECT_EQ(Items::GetItems("bottles.bonus.cow"), 1);
    EXPECT_TRUE(Glacimel::OrderManager::Gift.empty()) << "the order is cleared";
    EXPECT_FALSE(Glacimel::OrderManager::Prefab);
}
