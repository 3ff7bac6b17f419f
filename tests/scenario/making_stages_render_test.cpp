// The bottle, syrup and stencil stages drawn for real, offscreen, as a player goes
// through them: the bottle panel, a bottle chosen, pouring with the stream, two syrups in
// bands, the stencil preview and the final stencil on the glass. Each frame must hold a
// real picture; with GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "game/bottle/bottle_item.h"
#include "game/game_manager.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/stages/bottle/bottle_ui_item.h"
#include "game/stages/stencil/stencil_select.h"
#include "game/stages/syrup/syrup_drop.h"
#include "support/render_shell_world.h"

namespace {

using Tessary::HyperCasual::Glacimel::BottleSelect;
using Tessary::HyperCasual::Glacimel::GameManager;
using Tessary::HyperCasual::Glacimel::StencilSelect;
using Tessary::HyperCasual::Glacimel::SyrupDrop;

class MakingStagesRender : public testing_support::RenderShellWorld {
protected:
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
