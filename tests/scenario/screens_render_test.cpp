// The shell drawn for real, offscreen: the menu, the intro taking an order, the
// confirmation, the screen cut half-way and a rewarded-video overlay must each put a
// picture on screen. With GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include <filesystem>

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
