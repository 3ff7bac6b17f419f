// The candy and shake stages drawn for real, offscreen, as a player goes through them:
// the candy panel, candies piling up in the bottle, the shake midway with the candies
// thrown about, and the kept candies at their resting places. Each frame must hold a
// real picture; with GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include "engine/render/scene/scene_render.h"
#include "game/bottle/bottle_item.h"
#include "game/game_manager.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/stages/bottle/bottle_ui_item.h"
#include "game/stages/candy/candy_select.h"
#include "game/stages/candy/candy_ui_item.h"
#include "game/stages/shake/shake.h"
#include "support/render_shell_world.h"

namespace {

using namespace Tessary::HyperCasual::Glacimel;
using eng::Engine;

class PhysicsStagesRender : public testing_support::RenderShellWorld {
protected:
    GameManager* Sequencer() { return eng::FindObjectOfType<GameManager>(); }
    bool RunTo(GameManager::Stage stage, int frames = 900) {
        return Engine::RunUntil([&] { return Sequencer() && Sequencer()->running() == stage; }, frames);
    }
    void TapAt(eng::Transform* t, int framesAfter) {
        input.Tap(eng::ui::RectTransform::Of(t)->worldRect().center());
        Engine::RunFrames(framesAfter);
    }
    // From the menu through the bottle stage (the first bottle) to the candy stage.
    CandySelect* ToCandyStage() {
        Launch(150);
        EXPECT_TRUE(Tap("Play", 40));
        EXPECT_TRUE(RunTo(GameManager::Stage::Bottle, 600));
        Engine::RunFrames(100);
        auto* bottles = eng::FindObjectOfType<BottleSelect>();
        if (!bottles || bottles->Entries().empty()) return nullptr;
        TapAt(bottles->Entries()[0]->transform(), 30);
        EXPECT_TRUE(Tap("Confirm", 10));
        EXPECT_TRUE(RunTo(GameManager::Stage::Candies));
        Engine::RunFrames(60); // the panel slides in
        return eng::FindObjectOfType<CandySelect>();
    }
    // Holds over the bottle (the upper middle of the screen) for `frames`.
    void HoldOver(int frames) {
        input.Down({270.0f, 640.0f});
        Engine::RunFrames(frames);
        input.Up({270.0f, 640.0f});
        Engine::RunFrames(1);
    }
};

} // namespace

TEST_F(PhysicsStagesRender, CandiesPileUpAndTheShakeSendsThemHome) {
    CandySelect* candy = ToCandyStage();
    ASSERT_NE(candy, nullptr);
    Shot("candy_panel");
    ASSERT_FALSE(candy->Entries().empty());
    TapAt(candy->Entries()[0]->transform(), 20);
    ASSERT_NE(candy->Preview(), nullptr);
    HoldOver(60 * 6);
    Engine::RunFrames(30);
    EXPECT_GT(candy->CountedCount(), 10);
    Shot("candy_pile");
    input.Down({270.0f, 640.0f});
    Engine::RunFrames(40);
    Shot("candy_falling"); // candies on their way in, trailing streaks
    Engine::RunUntil([&] {
        if (candy->CountedCount() >= 35) return true;
        if (!eng::Input::GetMouseButton(0)) input.Down({270.0f, 640.0f});
        return false;
    }, 60 * 20);
    input.Up({270.0f, 640.0f});
    ASSERT_TRUE(RunTo(GameManager::Stage::Syrup));
    Engine::RunFrames(40);
    input.Down({130.0f, 520.0f}); // pour until the bottle is full
    ASSERT_TRUE(Engine::RunUntil([&] { return Sequencer()->running() != GameManager::Stage::Syrup; }, 1500));
    input.Up({130.0f, 520.0f});

    ASSERT_TRUE(RunTo(GameManager::Stage::Shake));
    auto* shake = eng::FindObjectOfType<Shake>();
    ASSERT_NE(shake, nullptr);
    Engine::RunFrames(80);
    bool midway = false;
    for (int swipe = 0; swipe < 120 && Sequencer()->running() == GameManager::Stage::Shake; ++swipe) {
        const float from = swipe % 2 ? 430.0f : 110.0f, to = swipe % 2 ? 110.0f : 430.0f;
        input.Down({from, 480.0f});
        for (int f = 1; f <= 8; ++f) input.Move({from + (to - from) * static_cast<float>(f) / 8.0f, 480.0f}, 0, f);
        Engine::RunFrames(5);
        auto* bottle = eng::FindObjectOfType<BottleItem>();
        if (!midway && bottle && bottle->GetMixFactor() > 0.4f) {
            midway = true;
            Shot("shake_midway");
        }
        input.Up({to, 480.0f}, 0, 4);
        Engine::RunFrames(6);
        if (shake->OnHold() && swipe > 2) break;
    }
    EXPECT_TRUE(midway);
    ASSERT_TRUE(shake->OnHold()) << "mixed";
    Engine::RunFrames(24); // the bottle glides back, the kept candies wiggle
    Shot("shake_kept_candies");
    EXPECT_FALSE(Logged("voices busy")) << "every drop, pour and rattle ends and frees its voice";
}
