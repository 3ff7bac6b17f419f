// The shell drawn for real, offscreen: the menu, the intro taking an order, the
// confirmation, the screen cut half-way and a rewarded-video overlay must each put a
// picture on screen. With GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "content/art/splash.h"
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
