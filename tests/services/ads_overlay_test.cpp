// The in-game ad overlays, driven by taps: closing, skipping, the countdown, input
// blocking and the banner strip.
#include <gtest/gtest.h>

#include "ads_test_util.h"

using ads_test::AdsWorld;
using sdk::AdOverlay;
using sdk::AdsMode;
using eng::Vector2;

namespace {

// Runs the overlays with loading and pacing taken out of the way, so that neither delays nor
// refuses a show.
class AdsOverlayTest : public AdsWorld {
protected:
    // The options must be registered before ads() is used, because ads() looks up whichever
    // service is registered at that moment. The single frame after Initialize gives the
    // zero-second loads a tick to finish in; the tests then open ads at once.
    void SetUp() override {
        AdsWorld::SetUp();
        UseAds(AdsMode::Ready, {.timing = {.loadSeconds = 0.0}, .pacing = {.minPlaySeconds = 0.0, .stageBetween = false}});
        ads().Initialize();
        Frames(1);
    }
    // A full-screen game button under everything, counting its clicks.
    eng::ui::Button* GameButton() {
        auto* go = eng::GameObject::Create<eng::ui::RectTransform>("GameCanvas");
        go->AddComponent<eng::ui::Canvas>()->sortingOrder = 100;
        go->AddComponent<eng::ui::CanvasScaler>();
        auto* b = eng::GameObject::Create<eng::ui::RectTransform>("GameButton", go->transform());
        // Stretched over its whole canvas, the button gets each tap that no ad above it takes,
        // wherever the test aims.
        eng::ui::RectTransform::Of(b->transform())->SetStretch();
        b->AddComponent<eng::ui::Image>();
        auto* button = b->AddComponent<eng::ui::Button>();
        button->onClick.Add([this] { ++gameClicks; });
        return button;
    }
    int gameClicks = 0;
};

TEST_F(AdsOverlayTest, ClosingARewardedVideoEarlyIsNotRewardedAndFreesTheScreen) {
    GameButton();
    std::vector<bool> results;
    ASSERT_TRUE(ads().ShowRewardedVideo("CandyUnlock", [&](bool r) { results.push_back(r); }));
    Frames(1);
    AdOverlay* overlay = AdOverlay::Current();
    ASSERT_NE(overlay, nullptr);
    // The number is rounded up: one frame in, about 4.98 s remain and it reads 5. With the two tap
    // frames and 2 s more, 123 frames have run, about 2.95 s remain and it reads 3.
    EXPECT_EQ(overlay->countdownText()->text(), "5");
    // The game below takes no taps while the ad is up.
    TapAt({270.0f, 480.0f});
    EXPECT_EQ(gameClicks, 0);
    RunSeconds(2.0);
    EXPECT_EQ(overlay->countdownText()->text(), "3");
    TapOn(overlay->closeButton());
    EXPECT_EQ(results, std::vector<bool>{false});
    Frames(1);
    EXPECT_EQ(AdOverlay::Current(), nullptr);
    TapAt({270.0f, 480.0f});
    EXPECT_EQ(gameClicks, 1);
    EXPECT_EQ(music, (std::vector<bool>{true, false}));
}

TEST_F(AdsOverlayTest, ARewardedVideoWatchedToTheEndRewardsOnceAndCloses) {
    std::vector<bool> results;
    ASSERT_TRUE(ads().ShowRewardedVideo("DoubleCoins", [&](bool r) { results.push_back(r); }));
    AdOverlay* overlay = AdOverlay::Current();
    ASSERT_NE(overlay, nullptr);
    // Read before any frame has run, so this is the card's resting height and the baseline for the
    // jump below.
    const float restY = overlay->card()->anchoredPosition().y;
    RunSeconds(0.4);
    EXPECT_GT(overlay->card()->anchoredPosition().y, restY + 50.0f); // the card is in the air
    // 0.4 + 4.0 s leave 0.6 s of the 5 s video, rounded up to 1 and still unpaid; the next 0.7 s
    // carry it to 5.1 s, past the end.
    RunSeconds(4.0);
    EXPECT_EQ(overlay->countdownText()->text(), "1");
    EXPECT_TRUE(results.empty());
    RunSeconds(0.7);
    EXPECT_EQ(results, std::vector<bool>{true});
    Frames(1);
    EXPECT_EQ(AdOverlay::Current(), nullptr);
    EXPECT_EQ(Results("RewardedVideoResult").back()["args"]["reason"], "completed");
}

TEST_F(AdsOverlayTest, AnInterstitialCanBeSkippedOnlyAfterTwoSeconds) {
    int continued = 0;
    ads().ShowInterstitial("midLevel:after-candies", [&] { ++continued; });
    AdOverlay* overlay = AdOverlay::Current();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->closeButton(), nullptr);
    Frames(1);
    EXPECT_EQ(overlay->countdownText()->text(), "SKIP IN 2");
    // Layout has to be current before the pill's rectangle is read. The point is kept because the
    // pill and the skip button share it, and the button can't be tapped until it is active.
    eng::ui::Canvas::ForceUpdateCanvases();
    // The skip button takes the countdown pill's place.
    const Vector2 skipAt = eng::ui::RectTransform::Of(overlay->countdownText()->transform())->worldRect().center();
    EXPECT_FALSE(overlay->skipButton()->gameObject()->activeSelf());
    TapAt(skipAt); // nothing there to press yet
    EXPECT_EQ(continued, 0);
    RunSeconds(2.0);
    EXPECT_TRUE(overlay->skipButton()->gameObject()->activeSelf());
    TapAt(skipAt);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(Results("InterstitialResult").back()["args"]["reason"], "skipped");
    // Runs beyond the 8 s an interstitial lasts, so a skipped ad that still reached its natural
    // end would call the continuation a second time.
    RunSeconds(10.0);
    EXPECT_EQ(continued, 1);
}

// The back key is the ad's while it is up, and in the frame it closes one: it does what
// the ad's buttons allow, and the game must not also act on it.
TEST_F(AdsOverlayTest, TheBackKeySkipsAnInterstitialOnceAllowedAndClosesAVideoUnrewarded) {
    int continued = 0;
    ads().ShowInterstitial("midLevel:after-candies", [&] { ++continued; });
    ASSERT_NE(AdOverlay::Current(), nullptr);
    Frames(1);
    EXPECT_TRUE(ads().HoldsBackKey());
    input.Key(eng::KeyCode::Escape);
    Frames(1);
    EXPECT_NE(AdOverlay::Current(), nullptr) << "no skip before the skip button shows";
    EXPECT_EQ(continued, 0);
    RunSeconds(2.0);
    input.Key(eng::KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(ads().HoldsBackKey()) << "the frame the key closed it";
    EXPECT_EQ(Results("InterstitialResult").back()["args"]["reason"], "skipped");
    // The hold ends one frame after the close, so a game that checks HoldsBackKey each frame
    // doesn't take the same key press as its own.
    Frames(1);
    EXPECT_FALSE(ads().HoldsBackKey());

    std::vector<bool> results;
    ASSERT_TRUE(ads().ShowRewardedVideo("CandyUnlock", [&](bool r) { results.push_back(r); }));
    Frames(1);
    // A rewarded video can be closed from the start, so the key works without the two-second wait
    // and reports false.
    input.Key(eng::KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(results, std::vector<bool>{false});
    Frames(1);
    EXPECT_EQ(AdOverlay::Current(), nullptr);
}

TEST_F(AdsOverlayTest, OverlaysDrawAboveEveryGameCanvas) {
    GameButton();
    ads().ShowInterstitial("postLevelWin", [] {});
    eng::ui::Canvas::ForceUpdateCanvases();
    std::vector<eng::ui::Canvas*> sorted;
    eng::ui::Canvas::GetSortedCanvases(sorted);
    ASSERT_FALSE(sorted.empty());
    EXPECT_EQ(sorted.back()->gameObject()->GetComponent<AdOverlay>(), AdOverlay::Current());
    // It survives the scene the game is in.
    EXPECT_EQ(AdOverlay::Current()->gameObject()->scene(), eng::SceneManager::PersistentScene());
}

TEST_F(AdsOverlayTest, TheBannerStripTakesOnlyTheBottomOfTheScreen) {
    GameButton();
    ads().ShowBanner();
    Frames(1);
    sdk::BannerStrip* banner = sdk::BannerStrip::Current();
    ASSERT_NE(banner, nullptr);
    eng::ui::Canvas::ForceUpdateCanvases();
    const eng::Rect r = banner->strip()->worldRect();
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.height, 75.0f); // 150 reference pixels at scale 0.5
    EXPECT_FLOAT_EQ(r.width, 540.0f);
    // Screen y grows upwards from the bottom edge, so 40 falls within the 75-pixel strip and 90
    // just above it.
    TapAt({270.0f, 40.0f});
    EXPECT_EQ(gameClicks, 0);
    TapAt({270.0f, 90.0f});
    EXPECT_EQ(gameClicks, 1);
    ads().HideBanner();
    EXPECT_EQ(sdk::BannerStrip::Current(), nullptr);
    TapAt({270.0f, 40.0f});
    EXPECT_EQ(gameClicks, 2);
}

} // namespace
