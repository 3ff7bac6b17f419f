// The candy stage in a headless world: the sequencer fixture's level flow and bars, a
// null renderer with the bottle and candy templates, a real bottle placed by the bottle
// stage, the main camera at the level's view, and the real candy stage as the gameplay
// scene builds it (on its own object, driven by the test; the sequencer runs its
// recording stages and takes the candy stage's reports).
#pragma once

#include <memory>
#include <string>

#include "content/bottles/bottle_templates.h"
#include "content/candies/candy_templates.h"
#include "content/stages/physics_stages.h"
#include "content/ui_kit.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/bottle/bottle_item.h"
#include "game/data/data.h"
#include "game/stages/candy/bottle_colliders.h"
#include "game/stages/candy/candy_select.h"
#include "game/stages/candy/candy_ui_item.h"
#include "services/audio/audio_manager.h"
#include "sequencer_fixture.h"
#include "template/save/save_data.h"

namespace candy_testing {

using namespace Tessary::HyperCasual;
using Glacimel::BottleItem;
using Glacimel::CandySelect;
using Glacimel::CandyUIItem;

class CandyWorld : public sequencer_testing::SequencerWorld {
protected:
    void SetUp() override {
        SequencerWorld::SetUp();
        renderer_ = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        eng::Renderer::SetCurrent(renderer_.get());
        renderer_->LoadShaderDirectory(GLACIMEL_ASSETS_DIR "/shaders");
        eng::RenderSystem::Install(renderer_.get());
        eng::RenderSystem::SetScreenSize(540, 960);
        Tessary::Content::RegisterBottlePrefabs();
        eng::Engine::SetInputSource(&input);
        testing_support::PumpAudioWithFrames();
    }
    void TearDown() override {
        eng::Engine::SetInputSource(nullptr);
        SequencerWorld::TearDown();
        eng::RenderSystem::Uninstall();
        eng::Prefabs::Clear();
        renderer_.reset();
    }

    // The level running up to the candy stage, with `bottleId` placed; the real candy
    // stage built but not shown.
    void BuildStage(const std::string& bottleId = "bottles.classic1") {
        Build();
        eng::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        mainCamera->transform()->SetPosition({0.0f, 1.6f, -4.2f});
        mainCamera->transform()->LookAt({0.0f, 0.9f, 0.0f});
        mainCamera->settings.fieldOfView = 42.0f;
        eng::GameObject* bottleGo = eng::Prefabs::Instantiate(bottleId);
        bottleItem = bottleGo->GetComponent<BottleItem>();
        bottleItem->HideCap();
        bottle->selected = bottleItem;
        auto* canvas = Tessary::Content::Kit::MakeCanvas("StageCanvas", 5);
        auto* stageRoot = eng::GameObject::Create("CandyStage");
        {
            eng::ActivationBatch batch;
            stage = Tessary::Content::Stages::BuildCandyStage(stageRoot, canvas->transform());
        }
        gm->StartGame();
        gm->FinishedBottle(); // the sequencer now waits for the candies
    }

    // Shows the stage and lets the panel slide in.
    bool ShowStage() {
        const bool shown = stage->Show();
        eng::Engine::RunFrames(30);
        return shown;
    }

    // The preview's screen point: pressing there keeps it where it hangs.
    eng::Vector2 PreviewPoint() const {
        const eng::Vector3 s =
            mainCamera->WorldToScreenPoint(stage->Preview() ? stage->Preview()->position() : eng::Vector3(0.0f, 1.78f, 0.0f));
        return {s.x, s.y};
    }
    void Hold(float seconds) {
        input.Down(PreviewPoint());
        eng::Engine::RunFrames(static_cast<int>(seconds * 60.0f));
        input.Up(PreviewPoint());
        eng::Engine::Step();
    }
    CandyUIItem* Entry(const std::string& id) {
        for (CandyUIItem* e : stage->Entries())
            if (e->Id() == id) return e;
        return nullptr;
    }
    static void Own(const std::string& id) { Items::AddItems(id, 1, "test"); }

    eng::ScriptedInputSource input;
    std::unique_ptr<eng::Renderer> renderer_;
    CandySelect* stage = nullptr;
    BottleItem* bottleItem = nullptr;
};

} // namespace candy_testing
