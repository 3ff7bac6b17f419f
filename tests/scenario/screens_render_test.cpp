// The shell drawn for real, offscreen: the menu, the intro taking an order, the
// confirmation, the screen cut half-way and a rewarded-video overlay must each put a
// picture on screen. With GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/prefs/prefs.h"
#include "services/ads/zelto_manager.h"
#include "support/shell_world.h"

using testing_support::ShellWorld;

namespace {

class ScreensRender : public ShellWorld {
protected:
    void SetUp() override {
        std::string error;
        eng::WindowDesc desc;
        desc.offscreen = true;
        window_ = eng::SdlWindow::Create(desc, &error);
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << error;
        auto device = eng::CreateGlRenderDevice(eng::SdlWindow::GlLoader(), &error);
        if (!device) GTEST_SKIP() << "no GL device: " << error;
        gl_ = std::make_unique<eng::Renderer>(std::move(device));
        gl_->LoadShaderDirectory(std::string(GLACIMEL_ASSETS_DIR) + "/shaders");
        ShellWorld::SetUp();
        eng::Renderer::SetCurrent(gl_.get());
        eng::RenderSystem::Install(gl_.get());
        eng::PlayerPrefs::SetInt("FirstRunFlag", 0);
        eng::PlayerPrefs::SetInt("GameData::Level", 3);
        for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) eng::PlayerPrefs::SetInt(k, 1);
    }
    void TearDown() override {
        if (!gl_) return;
        eng::Engine::Shutdown();
        eng::RenderSystem::Uninstall();
        gl_.reset();
        window_.reset();
        ShellWorld::TearDown();
    }

    // The last frame: it must hold a real picture (many distinct colours), and is written
    // out when pictures are asked for.
    void Shot(const std::string& name) {
        eng::Image img = gl_->ReadScreen();
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < img.pixels.size(); i += 4 * 97)
            colours.insert(img.pixels[i] | img.pixels[i + 1] << 8 | img.pixels[i + 2] << 16);
        EXPECT_GT(colours.size(), 40u) << name << " looks blank";
        if (const char* dir = std::getenv("GLACIMEL_SHOTS")) {
            std::filesystem::create_directories(dir);
            eng::WritePng(std::string(dir) + "/" + name + ".png", img);
        }
    }

    std::unique_ptr<eng::SdlWindow> window_;
    std::unique_ptr<eng::Renderer> gl_;
};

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
