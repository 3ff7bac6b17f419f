// The ending drawn offscreen through the real GL renderer: the customer holding the
// bottle, the pull with candies flying, the photo with hearts and flash, the puke; each
// frame must show the reaction's colours where it happens. With GLACIMEL_SHOTS=<folder>
// the frames are written there as ending_*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "content/bottles/bottle_templates.h"
#include "content/candies/candy_templates.h"
#include "engine/platform/sdl/sdl_window.h"
#include "game/bottle/bottle_item.h"
#include "game/data/data.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/ui/screen.h"
#include "tests/game/ending_fixture.h"

namespace ending_testing {

namespace {

class EndingRender : public EndingWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        std::string error;
        eng::WindowDesc desc;
        desc.offscreen = true;
        desc.width = kWidth;
        desc.height = kHeight;
        window_ = eng::SdlWindow::Create(desc, &error);
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << error;
        auto device = eng::CreateGlRenderDevice(eng::SdlWindow::GlLoader(), &error);
        if (!device) GTEST_SKIP() << "no GL device: " << error;
        gl_ = std::make_unique<eng::Renderer>(std::move(device));
        gl_->LoadShaderDirectory(std::string(GLACIMEL_ASSETS_DIR) + "/shaders");
        eng::Renderer::SetCurrent(gl_.get());
        eng::Screen::SetSize(kWidth, kHeight);
        eng::RenderSystem::SetScreenSize(kWidth, kHeight);
        eng::RenderSystem::Install(gl_.get());
        Tessary::Content::RegisterEndingScene();
        Tessary::Content::RegisterBottlePrefabs();
        Tessary::Content::RegisterCandyPrefabs();
        eng::Engine::SetInputSource(&input);
        eng::Audio::Init(); // the null device
        eng::GameObject::Create("AudioManager")->AddComponent<Tessary::HyperCasual::AudioManager>();
    }
    void TearDown() override {
        if (!gl_) return;
        GameWorld::TearDown();
        eng::Audio::Shutdown();
        Tessary::HyperCasual::AudioClips::Reset();
        eng::RenderSystem::Uninstall();
        eng::Prefabs::Clear();
        gl_.reset();
        window_.reset();
    }

    eng::Image Shot(const std::string& name) {
        eng::Image img = gl_->ReadScreen();
        if (const char* dir = std::getenv("GLACIMEL_SHOTS")) {
            std::filesystem::create_directories(dir);
            eng::WritePng(std::string(dir) + "/ending_" + name + ".png", img);
        }
        return img;
    }
    // Pixels within tolerance of c (max channel difference).
    static int Count(const eng::Image& img, eng::Color c, float tolerance) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const eng::Color p = img.GetPixel(x, y);
                n += std::max({std::fabs(p.r - c.r), std::fabs(p.g - c.g), std::fabs(p.b - c.b)}) < tolerance ? 1 : 0;
            }
        return n;
    }
    // Pink pixels (lit or shaded) in the rows above `row` (rows count from the bottom).
    static int PinkAbove(const eng::Image& img, int row) {
        int n = 0;
        for (int y = row; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const eng::Color p = img.GetPixel(x, y);
                n += p.r > 0.55f && p.r - p.g > 0.3f && p.b > 0.25f && p.b < p.r ? 1 : 0;
            }
        return n;
    }
    // The ending as a level leaves it: the level's bottle, filled and frozen, in her hands.
    void Start(bool puke) {
        ASSERT_TRUE(Load());
        auto* bottle = eng::Prefabs::Instantiate(Tessary::HyperCasual::Glacimel::Data::Bottles().front().Prefab.name())
                           ->GetComponent<Tessary::HyperCasual::Glacimel::BottleItem>();
        ASSERT_TRUE(bottle);
        bottle->SetFillLiquidLevel(0.45f, eng::Color::FromHex("#FF4D6D"));
        bottle->SetFillLiquidLevel(0.8f, eng::Color::FromHex("#FFE14D"));
        bottle->SetFreezeLevel(1.0f);
        bottle->transform()->SetParent(ending->BottleParent(), false);
        bottle->ForceOffset();
        ending->SetupMeshAnimator(nullptr);
        if (puke) ending->SetPuke();
        ending->SetCandies({"candies.bear", "candies.star", "candies.heart"});
        ending->StartAnimation();
        eng::Engine::RunUntil([this] { return ending->allowed(); }, 300);
        eng::Engine::RunFrames(30);
    }

    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    std::unique_ptr<eng::SdlWindow> window_;
    std::unique_ptr<eng::Renderer> gl_;
};

TEST_F(EndingRender, HoldingTheBottleThenThePhotoWithHeartsAndFlash) {
    Start(false);
    const eng::Image hold = Shot("hold");
    // The street's sky, not the camera's flat clear colour: blue overhead, pink low down.
    const eng::Color overhead = hold.GetPixel(kWidth - 20, kHeight - 1), low = hold.GetPixel(kWidth - 20, kHeight - 330);
    EXPECT_GT(low.r - overhead.r, 0.08f) << "the sky runs from blue to the horizon's pink";
    const eng::FrameStats stats = gl_->stats();
    EXPECT_LT(stats.triangles, 30000);
    EXPECT_LT(stats.drawCalls, 120);
    // Midway through the pull, candies fly from the bottle's mouth.
    input.Down({200.0f, 600.0f});
    for (int i = 1; i <= 18; ++i) input.Move(eng::Vector2(200.0f, 600.0f) + eng::Vector2(110.0f, -130.0f) * (i / 18.0f), 0, i);
    eng::Engine::RunFrames(19);
    Shot("squeeze");
    for (int i = 1; i <= 30; ++i) input.Move(eng::Vector2(310.0f, 470.0f) + eng::Vector2(110.0f, -130.0f) * (i / 30.0f), 0, i);
    input.Up({420.0f, 340.0f}, 0, 31);
    eng::Engine::RunFrames(32);
    ASSERT_TRUE(squeeze->complete);
    // The flash goes off 1 s into the reaction; the hearts follow.
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return ending->_flash->activeSelf(); }, 200));
    eng::Engine::RunFrames(2);
    const eng::Image flash = Shot("flash");
    EXPECT_GT(Count(flash, eng::Color::White(), 0.12f), Count(hold, eng::Color::White(), 0.12f) + kWidth * kHeight / 3)
        << "the flash lights the whole screen";
    eng::Engine::RunFrames(40);
    const eng::Image hearts = Shot("photo");
    EXPECT_GT(PinkAbove(hearts, kHeight * 6 / 10), PinkAbove(hold, kHeight * 6 / 10) + 3000) << "pink hearts above her head";
}

TEST_F(EndingRender, APoorScoreEndsGreenFaced) {
    Start(true);
    const eng::Image hold = Shot("hold_puke");
    Drag({200.0f, 600.0f}, {220.0f, -260.0f}, 40);
    ASSERT_TRUE(squeeze->complete);
    eng::Engine::RunFrames(60);
    const eng::Image puke = Shot("puke");
    EXPECT_GT(Count(puke, eng::Color::FromHex("#B9E58C"), 0.15f) + Count(puke, eng::Color::FromHex("#8FD14F"), 0.15f),
              Count(hold, eng::Color::FromHex("#B9E58C"), 0.15f) + 1500)
        << "a green face and puke";
}

} // namespace

} // namespace ending_testing
