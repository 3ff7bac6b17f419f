// The shell drawn for real, offscreen: the menu, the intro taking an order, the
// confirmation, the screen cut half-way and a rewarded-video overlay must each put a
// picture on screen. With GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "content/art/splash.h"
#include "services/ads/zelto_manager.h"
#include "support/render_shell_world.h"

namespace {
class ScreensRender : public testing_support::RenderShellWorld {};
} // namespace

TEST_F(ScreensRender, TheMenuTheOrderTheConfirmationAndTheScreenCut) {
    Launch(150);
    Shot("main_menu");
    PressBack(3);
    Shot("confirmation_popup");
    PressBack(3);

    ASSERT_TRUE(Tap("Play", 40));
    Shot("intro_order");
    // The customer orders after 2 s; the cut then shrinks over 1 s. Catch it half-way.
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return flow->_currentScreenCut && flow->_currentScreenCut->activeInHierarchy(); }, 400));
    eng::Engine::RunFrames(34);
    Shot("screen_cut");
    eng::Engine::RunFrames(90);
    Shot("stage");
}

TEST_F(ScreensRender, ARewardedVideoOverlay) {
    Tessary::Services::OutsideServices::UsePublisherSdk(std::filesystem::temp_directory_path() / "glacimel-shots-ads",
                                                       sdk::AdsMode::Ready);
    Launch(200); // ads become ready a little after set-up
    auto* ads = Tessary::HyperCasual::ZeltoManager::Instance();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->ShowRewardVideo("DoubleCoins", [](bool) {}));
    eng::Engine::RunFrames(60);
    Shot("rewarded_video");
}

TEST_F(ScreensRender, TheFirstFrameIsTheSplashOnTheSky) {
    const int w = eng::Screen::width(), h = eng::Screen::height();
    Tessary::Content::SplashScreen::PresentFirstFrame(*gl_, w, h);
    eng::Image img = gl_->ReadScreen();
    auto near = [](eng::Color a, const char* hex) {
        const eng::Color b = eng::Color::FromHex(hex);
        return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) < 0.04f;
    };
    // Image rows count from the bottom.
    EXPECT_TRUE(near(img.GetPixel(5, h - 2), "#9ED8FF")) << "the sky at the top";
    EXPECT_TRUE(near(img.GetPixel(5, 1), "#FFE6F2")) << "the horizon at the bottom";
    // The name across the middle: white letters with the dark outline.
    int white = 0, outline = 0;
    const int row = h / 2 + static_cast<int>(140.0f * std::sqrt((w / 1080.0f) * (h / 1920.0f)));
    for (int x = 0; x < w; ++x) {
        white += near(img.GetPixel(x, row), "#FFFFFF");
        outline += near(img.GetPixel(x, row), "#3A2C4A");
    }
    EXPECT_GT(white, w / 8);
    EXPECT_GT(outline, 16);
    Shot("splash_first_frame");
}
