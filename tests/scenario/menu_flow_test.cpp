/*
 * Starts the shell on prepared preferences and checks what the player meets around a level: the
 * first run, the play buttons, the back key, the one-time popups, VIP customers and the splash.
 * Preferences stand in for saved progress, so they are written before the launch that should find
 * them, and Restart followed by Launch plays a second start on what the first one left. Results
 * are read from the flow, the buttons on screen, the preferences and the recorded publisher and
 * analytics events. Waits are counted in frames, 60 to the second.
 */
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "content/art/splash.h"
#include "effects/particle_helpers.h"
#include "game/order_manager.h"
#include "services/ads/rv_status.h"
#include "services/outside_services.h"
#include "services/sdk/ads_sdk.h"
#include "support/shell_world.h"
#include "template/save/save_data.h"
#include "template/ui/confirm_ui.h"
#include "engine/ui/text.h"
#include "template/ui/constant_text.h"

using namespace Tessary::HyperCasual;
using Glacimel::OrderManager;
using eng::PlayerPrefs;
using testing_support::ShellWorld;

namespace {
// Installed is optional: the first-launch test leaves it out, so that FirstRunFlag is not yet 0
// when the shell starts.
class MenuFlow : public ShellWorld {
protected:
    // An installation past its first level, at the given level.
    void Installed(int level) {
        // Zero means the first run is over; the first test below sees the game write the same
        // value once its level ends.
        PlayerPrefs::SetInt("FirstRunFlag", 0);
        PlayerPrefs::SetInt("GameData::Level", level);
        // The one-time popups are not under test here.
        PlayerPrefs::SetInt("FirstTimeEverRateUs", 1);
        // One means already shown. A test about one of these popups sets its flag back to 0 after
        // calling Installed.
        PlayerPrefs::SetInt("FirstTimeEverTruck", 1);
        PlayerPrefs::SetInt("FirstTimeEver", 1);
    }
    // Empty both when there is no dialog and when it is closed, so comparing with "" checks that
    // nothing is being asked.
    std::string ConfirmText() {
        auto* c = flow->GetConfirmUIRef();
        return c && c->IsOpen() ? c->_content->text() : std::string();
    }
};
} // namespace

TEST_F(MenuFlow, TheFirstLaunchStartsALevelWithoutTheMenuAndTheSecondShowsIt) {
    Launch();
    EXPECT_TRUE(flow->InGame());
    EXPECT_TRUE(flow->IsHeadless);
    EXPECT_TRUE(eng::SceneManager::GetSceneByBuildIndex(2).IsValid());
    EXPECT_FALSE(eng::SceneManager::GetSceneByBuildIndex(1).IsValid());
    EXPECT_EQ(PlayerPrefs::GetInt("HeadlessLevels"), 1);
    EXPECT_FALSE(flow->_mainMenu->activeInHierarchy());

    // Reports the win directly instead of playing the stages; only what follows a finished level
    // matters here.
    flow->GoToGameOver(true, 0, 20);
    EXPECT_EQ(PlayerPrefs::GetInt("FirstRunFlag"), 0);
    // 150 is the 50 coins on top of 100, the balance the ThanksUI test also sees on the counter
    // before its coins land.
    EXPECT_EQ(Currency::Coins(), 150) << "a won level pays at least 50 coins";
    EXPECT_EQ(flow->_header->GetComponent<eng::ui::Text>()->text(), "Level: 1")
        << "the caption over the result counts the level just won";

    // The second start must find the FirstRunFlag of 0 written above; that value is what brings up
    // the menu instead of a level.
    Restart();
    Launch();
    EXPECT_FALSE(flow->InGame());
    EXPECT_TRUE(flow->_mainMenu->activeInHierarchy());
    EXPECT_TRUE(eng::SceneManager::GetSceneByBuildIndex(1).IsValid()) << "the menu shows the intro with the next customer";
    EXPECT_TRUE(OrderManager::Prefab);
}

TEST_F(MenuFlow, TwoTapsOnPlayWithinTheInputPauseStartOneLevel) {
    Installed(2);
    Launch();
    ASSERT_TRUE(FindButton("Play") || FindButton("PlayVip") || FindButton("PlayBonus"));
    const std::string play = FindButton("Play") ? "Play" : (FindButton("PlayBonus") ? "PlayBonus" : "PlayVip");
    ASSERT_EQ(play, "Play") << "position 2 of the order is a regular customer";
    eng::ui::Button* button = FindButton("Play");
    // Worked out once before the first tap, so both taps hit the same point whatever the first one
    // does to the menu.
    const eng::Vector2 at = eng::ui::RectTransform::Of(button->transform())->worldRect().center();
    input.Tap(at);
    input.Tap(at, 3); // 3 frames later: inside the 0.1 s pause
    eng::Engine::RunFrames(8);
    EXPECT_TRUE(flow->InGame());
    // InGame() would be true after a double start as well; the number of events tells one start
    // from two.
    EXPECT_EQ(publisher().Named("MissionStarted").size(), 1u);
}

TEST_F(MenuFlow, TheBackKeyAsksToQuitOnTheMenuAndToLeaveDuringALevel) {
    Installed(2);
    Launch();
    PressBack();
    EXPECT_EQ(ConfirmText(), "Are you sure you want to quit?");
    // This press has to close the dialog without confirming it. The Play tap further down works
    // only if the shell is still on its menu.
    PressBack();
    EXPECT_EQ(ConfirmText(), "") << "back with the confirmation open cancels it";

    ASSERT_TRUE(Tap("Play", 10));
    ASSERT_TRUE(flow->InGame());
    PressBack();
    EXPECT_EQ(ConfirmText(), "Are you sure you want to leave the session?");
    ASSERT_TRUE(Tap("OK", 30));
    EXPECT_FALSE(flow->InGame());
    EXPECT_EQ(analytics().Named("LevelCanceled").size(), 1u);
    EXPECT_TRUE(flow->_mainMenu->activeInHierarchy());
}

TEST_F(MenuFlow, TheThankYouPopupOpensOnceFromLevelThree) {
    Installed(3);
    PlayerPrefs::SetInt("FirstTimeEverRateUs", 0);
    // No frames are run after the launch, so the check below falls inside the popup's one-second
    // delay.
    Launch(0);
    EXPECT_FALSE(Showing("ThanksUI")) << "it waits a second after the menu shows";
    EXPECT_TRUE(eng::Engine::RunUntil([this] { return Showing("ThanksUI"); }, 120));
    // The whole 250 is in the balance as soon as the popup shows, before Claim is tapped; only the
    // counter's text lags behind.
    EXPECT_EQ(Currency::Coins(), 350);
    // The counter counts up as the coins land instead of waiting for the next menu.
    auto counter = [] {
        auto* coins = eng::FindObjectOfType<Template::CoinText>();
        return coins ? coins->GetComponent<eng::ui::Text>()->text() : std::string();
    };
    EXPECT_EQ(counter(), "100") << "the coins are still flying";
    eng::Engine::RunFrames(45);
    const std::string midway = counter();
    EXPECT_NE(midway, "100");
    EXPECT_NE(midway, "350") << "part-way through the landing";
    eng::Engine::RunFrames(30);
    EXPECT_EQ(counter(), "350");
    ASSERT_TRUE(Tap("Claim", 5));
    EXPECT_FALSE(Showing("ThanksUI"));

    Restart();
    // 150 frames are two and a half seconds, well past the popup's delay, so its absence means it
    // will not open again.
    Launch(150);
    EXPECT_FALSE(Showing("ThanksUI"));
}

TEST_F(MenuFlow, TheTruckScreenOpensByItselfOnceFromLevelFour) {
    Installed(4);
    PlayerPrefs::SetInt("FirstTimeEverTruck", 0);
    Launch(150);
    EXPECT_TRUE(Showing("TruckUI"));
    // Opening the screen is enough to set the flag; the player has not closed or tapped anything
    // yet.
    EXPECT_EQ(PlayerPrefs::GetInt("FirstTimeEverTruck"), 1);
    Restart();
    Launch(150);
    EXPECT_FALSE(Showing("TruckUI"));
}

TEST_F(MenuFlow, SkippingAVipCustomerMovesTheOrderOn) {
    Installed(2);
    Launch();
    // Find the first special position of the order by skipping forward with the store.
    const std::string first = OrderManager::Prefab.name();
    PlayerPrefs::SetInt("SkippedLevels", 0);
    // Raising LevelsToAdd moves the position without using the skip button, so SkippedLevels stays
    // 0 for the count below. The menu is rebuilt on each turn to show the new customer, and the
    // limit of 30 ends the search if no special one turns up.
    for (int p = 0; p < 30 && !FindButton("SkipVip"); ++p) {
        PlayerPrefs::SetInt("LevelsToAdd", PlayerPrefs::GetInt("LevelsToAdd") + 1);
        flow->GoToMainMenu(false);
        eng::Engine::RunFrames(40);
    }
    ASSERT_TRUE(FindButton("SkipVip")) << "the authored order has a special customer";
    const std::string vip = OrderManager::Prefab.name();
    EXPECT_NE(vip.find("Special_"), std::string::npos);
    const auto impressions = publisher().Named("rvImpression");
    ASSERT_FALSE(impressions.empty()) << "the VIP offer reports its impression";
    EXPECT_EQ(impressions.back()["values"]["location"], "PlayBtnVip");
    // Two taps within the 0.1 s input pause: one skip.
    const eng::Vector2 at = eng::ui::RectTransform::Of(FindButton("SkipVip")->transform())->worldRect().center();
    input.Tap(at);
    input.Tap(at, 3);
    eng::Engine::RunFrames(40);
    // A second accepted tap would make this 2 and pass over a customer the player never saw.
    EXPECT_EQ(PlayerPrefs::GetInt("SkippedLevels"), 1);
    EXPECT_NE(OrderManager::Prefab.name(), vip) << "the next customer of the order is shown";
    (void)first;
}

TEST_F(MenuFlow, TheVipPlayIsGreyedWhileNoVideoIsReadyAndTheLevelHasItsSuccessBurst) {
    // Replaced before the launch, so the menu is built with an ads service that has no video to
    // offer.
    Tessary::Services::OutsideServices::UseAds(std::make_shared<sdk::RecordingAdsSdk>(
        std::make_shared<sdk::RecordingSink>(), sdk::AdsSdkOptions{.mode = sdk::AdsMode::None}));
    Installed(5); // a special customer's position
    Launch();
    eng::ui::Button* vip = FindButton("PlayVip");
    ASSERT_TRUE(vip);
    EXPECT_FALSE(vip->interactable()) << "no video to watch: the offer cannot be tapped into \"NO VIDEOS AT THIS TIME\"";
    EXPECT_EQ(vip->GetComponent<eng::ui::Image>()->color, Tessary::HyperCasual::RVStatus::kNotReadyColor);

    // Skipping needs no video, and it brings up a customer with the ordinary Play button.
    ASSERT_TRUE(Tap("SkipVip", 60));
    ASSERT_TRUE(Tap("Play", 10));
    ASSERT_TRUE(eng::Engine::RunUntil([] { return Glacimel::GoodEffect::_instance() != nullptr; }, 300));
    // The burst must belong to the gameplay scene, build index 2, and not to the shell scene that
    // stays loaded around it.
    EXPECT_EQ(Glacimel::GoodEffect::_instance()->gameObject()->scene(), eng::SceneManager::GetSceneByBuildIndex(2));
    EXPECT_FALSE(Glacimel::GoodEffect::_instance()->_effects.empty());
}

TEST_F(MenuFlow, TheSplashCoversTheShellUntilTheMenuIsReadyAndTakesTheTapsMeanwhile) {
    Installed(2);
    // Loads the shell scene by hand instead of through Launch, to look at it after a single frame.
    // The flow pointer must then be set here too, as the checks below use it.
    eng::SceneManager::LoadScene(0, eng::LoadSceneMode::Single);
    flow = eng::FindObjectOfType<Glacimel::Flow>();
    eng::Engine::RunFrames(1);
    ASSERT_TRUE(Tessary::Content::SplashScreen::Showing());
    EXPECT_TRUE(eng::RenderSystem::scenesHidden()) << "no 3D drawn under the splash";
    // A tap where PLAY will be, before the menu is ready, reaches nothing.
    input.Tap({270.0f, 560.0f * 0.5f}); // PLAY sits 560 reference px above the bottom
    eng::Engine::RunFrames(3);
    EXPECT_FALSE(flow->InGame());
    // The 3D scenes are drawn again when the splash begins to lift, not when it is gone, so
    // Showing() is still true just below.
    ASSERT_TRUE(eng::Engine::RunUntil([] { return !eng::RenderSystem::scenesHidden(); }, 300));
    EXPECT_TRUE(flow->_mainMenu->activeInHierarchy()) << "the splash lifts on the finished menu";
    EXPECT_TRUE(OrderManager::Prefab);
    EXPECT_TRUE(eng::SceneManager::GetSceneByBuildIndex(1).IsValid());
    // The cast drops any part of a frame, and the 2 extra frames cover that. A fade of 0.5 s, for
    // example, would give 30 + 2 = 32.
    const int fadeFrames = static_cast<int>(Tessary::Content::SplashScreen::kFadeSeconds * 60.0f) + 2;
    EXPECT_TRUE(Tessary::Content::SplashScreen::Showing()) << "it fades";
    eng::Engine::RunFrames(fadeFrames);
    EXPECT_FALSE(Tessary::Content::SplashScreen::Showing());
    // The same kind of tap that was swallowed earlier now gets through, so the faded splash no
    // longer takes input.
    ASSERT_TRUE(Tap("Play", 10));
    EXPECT_TRUE(flow->InGame());
}
