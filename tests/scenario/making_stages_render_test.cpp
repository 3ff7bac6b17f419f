// The bottle, syrup and stencil stages drawn for real, offscreen, as a player goes
// through them: the bottle panel, a bottle chosen, pouring with the stream, two syrups in
// bands, the stencil preview and the final stencil on the glass. Each frame must hold a
// real picture; with GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/prefs/prefs.h"
#include "game/bottle/bottle_item.h"
#include "game/game_manager.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/stages/bottle/bottle_ui_item.h"
#include "game/stages/stencil/stencil_select.h"
#include "game/stages/syrup/syrup_drop.h"
#include "support/shell_world.h"

using testing_support::ShellWorld;

namespace {

using Tessary::HyperCasual::Glacimel::BottleSelect;
using Tessary::HyperCasual::Glacimel::GameManager;
using Tessary::HyperCasual::Glacimel::StencilSelect;
using Tessary::HyperCasual::Glacimel::SyrupDrop;

class MakingStagesRender : public ShellWorld {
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

    GameManager* Sequencer() { return eng::FindObjectOfType<GameManager>(); }

    // From the menu to the bottle stage with its panel in place.
    BottleSelect* ToBottleStage() {
        Launch(150);
        EXPECT_TRUE(Tap("Play", 40));
        EXPECT_TRUE(eng::Engine::RunUntil(
            [this] { return Sequencer() && Sequencer()->running() == GameManager::Stage::Bottle; }, 600));
        auto* stage = eng::FindObjectOfType<BottleSelect>();
        eng::Engine::RunFrames(100); // the panel waits a second, then slides in
        return stage;
    }

    // On from the bottle stage (a bottle chosen and confirmed) to the syrup stage; the
    // candy stage is passed over by its own report.
    SyrupDrop* ToSyrupStage(BottleSelect* stage) {
        auto entries = stage->Entries();
        if (entries.empty()) return nullptr;
        TapAt(entries[0]->transform(), 10);
        TapAt(stage->_okButton->transform(), 60);
        eng::Engine::RunUntil([this] { return Sequencer()->running() == GameManager::Stage::Candies; }, 600);
        Sequencer()->FinishedCandies(true);
        eng::Engine::RunUntil([this] { return Sequencer()->running() == GameManager::Stage::Syrup; }, 600);
        eng::Engine::RunFrames(40); // the title is read
        return eng::FindObjectOfType<SyrupDrop>();
    }

    void TapAt(eng::Transform* t, int framesAfter) {
        input.Tap(eng::ui::RectTransform::Of(t)->worldRect().center());
        eng::Engine::RunFrames(framesAfter);
    }

    std::unique_ptr<eng::SdlWindow> window_;
    std::unique_ptr<eng::Renderer> gl_;
};

} // namespace

TEST_F(MakingStagesRender, TheBottlePanelAndAChosenBottle) {
    BottleSelect* stage = ToBottleStage();
    ASSERT_NE(stage, nullptr);
    Shot("bottle_panel");
    auto entries = stage->Entries();
    ASSERT_GE(entries.size(), 2u);
    TapAt(entries[0]->transform(), 30);
    ASSERT_NE(stage->GetSelected(), nullptr);
    Shot("bottle_chosen");
}

TEST_F(MakingStagesRender, PouringAndTwoSyrupsInBands) {
    BottleSelect* bottle = ToBottleStage();
    ASSERT_NE(bottle, nullptr);
    SyrupDrop* syrup = ToSyrupStage(bottle);
    ASSERT_NE(syrup, nullptr);
    Shot("syrup_panel");
    syrup->Select("syrup.strawberry");
    const eng::Vector2 scene(130.0f, 520.0f);
    input.Down(scene);
    eng::Engine::RunFrames(150);
    Shot("syrup_pouring");
    EXPECT_GT(syrup->Sum(), 0);
    input.Up(scene);
    eng::Engine::RunFrames(60);
    syrup->Select("syrup.blueberry");
    input.Down(scene);
    eng::Engine::RunFrames(180);
    input.Up(scene);
    eng::Engine::RunFrames(50);
    Shot("syrup_two_bands");
}

TEST_F(MakingStagesRender, TheStencilPreviewAndTheFinalStencilOnTheGlass) {
    eng::PlayerPrefs::SetInt("Items::Owns::stencil.star", 1);
    BottleSelect* bottle = ToBottleStage();
    ASSERT_NE(bottle, nullptr);
    SyrupDrop* syrup = ToSyrupStage(bottle);
    ASSERT_NE(syrup, nullptr);
    syrup->Select("syrup.mint");
    input.Down({130.0f, 520.0f});
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return Sequencer()->running() != GameManager::Stage::Syrup; }, 1500));
    input.Up({130.0f, 520.0f});
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return Sequencer()->running() == GameManager::Stage::Shake; }, 600));
    eng::Engine::RunFrames(40);
    Sequencer()->FinishedShake(); // whatever shakes it, the stencil stage follows
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return Sequencer()->running() == GameManager::Stage::Stencil; }, 600));
    auto* stencil = eng::FindObjectOfType<StencilSelect>();
    ASSERT_NE(stencil, nullptr);
    eng::Engine::RunFrames(60); // the camera moves to the freeze view, the panel slides in
    stencil->Select("stencil.star");
    eng::Engine::RunFrames(40);
    Shot("stencil_preview");
    TapAt(stencil->_okButton->transform(), 2);
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return Sequencer()->running() != GameManager::Stage::Stencil; }, 600));
    // The next stage may still be a title card: put it away to see the bottle.
    for (auto* b : eng::FindObjectsOfType<eng::ui::Button>())
        if (b->gameObject()->name() == "Tap") b->transform()->parent()->gameObject()->SetActive(false);
    eng::Engine::RunFrames(10);
    Shot("stencil_final");
}
