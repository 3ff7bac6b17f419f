// Game tests of the ending scene: a headless world with the null renderer current, the
// ending scene and the customers registered, a squeeze stage stand-in that records what
// the ending tells it (and, like the real one, completes at a full pull), and scripted
// pointer input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/customers/customers.h"
#include "engine/audio/audio.h"
#include "engine/platform/haptics.h"
#include "services/audio/audio_clips.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "content/ending_scene.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "game/order_manager.h"
#include "game/stages/ending/ending.h"
#include "game/stages/stage_interfaces.h"
#include "tests/support/game_world.h"

namespace ending_testing {

using Tessary::HyperCasual::Glacimel::Ending;
using Tessary::HyperCasual::Glacimel::OrderManager;

class RecordingSqueeze : public Tessary::HyperCasual::Glacimel::SqueezeStage {
public:
    int ready = 0, done = 0, noTutorial = 0;
    std::vector<float> fills;
    bool complete = false;

    void Show(Tessary::HyperCasual::Glacimel::BottleItem*, const std::vector<eng::Ref<eng::Transform>>&) override {}
    void Hide() override {}
    void SetMiniId(int) override {}
    void GetReady() override { ++ready; }
    void NoTutorial() override { ++noTutorial; }
    void Done() override { ++done; }
    void ForceUpdate(float fill) override {
        fills.push_back(fill);
        if (fill >= 1.0f && !complete) {
            complete = true;
            if (auto* ending = eng::FindObjectOfType<Ending>()) {
                ending->DontAllow();
                ending->Release();
            }
        }
    }
};

class EndingWorld : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        renderer_ = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        eng::Renderer::SetCurrent(renderer_.get());
        eng::RenderSystem::SetScreenSize(540, 960);
        Tessary::Content::RegisterEndingScene();
        eng::Engine::SetInputSource(&input);
        eng::Audio::Init(); // the null device
        eng::GameObject::Create("AudioManager")->AddComponent<Tessary::HyperCasual::AudioManager>();
        haptics = std::make_shared<eng::RecordingHapticsDevice>();
        Tessary::HyperCasual::Haptics::UseDevice(haptics);
    }
    void TearDown() override {
        GameWorld::TearDown();
        Tessary::HyperCasual::Haptics::UseDevice(nullptr);
        eng::Audio::Shutdown();
        Tessary::HyperCasual::AudioClips::Reset();
        eng::Prefabs::Clear();
        renderer_.reset();
    }
    bool Pulsed(eng::HapticKind kind) const {
        for (const auto& c : haptics->calls)
            if (c.type == eng::RecordingHapticsDevice::CallType::Play && c.kind == kind) return true;
        return false;
    }

    // Chooses the customer, puts a recording squeeze in the world and loads the scene.
    Ending* Load(const std::string& customer = "") {
        OrderManager::Prefab = eng::PrefabRef(customer.empty() ? Tessary::Content::CustomerPrefabs().front().name() : customer);
        squeeze = eng::GameObject::Create("Squeeze")->AddComponent<RecordingSqueeze>();
        // Active, as the squeeze's load makes it: the street's sky and fog are the active scene's.
        eng::SceneManager::SetActiveScene(eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive));
        eng::Engine::Step();
        ending = eng::FindObjectOfType<Ending>();
        return ending;
    }
    // Binds the hands, starts the animations and waits for the bottle to be in place.
    void BringBottle() {
        ending->SetupMeshAnimator(nullptr, nullptr, nullptr, nullptr);
        ending->StartAnimation();
        eng::Engine::RunUntil([this] { return ending->allowed(); }, 300);
    }
    // A drag from `from` by `by` (screen pixels, y up) over `frames` frames, released at the end.
    void Drag(eng::Vector2 from, eng::Vector2 by, int frames) {
        input.Down(from, 0, 0);
        for (int i = 1; i <= frames; ++i) input.Move(from + by * (static_cast<float>(i) / frames), 0, i);
        input.Up(from + by, 0, frames + 1);
        eng::Engine::RunFrames(frames + 2);
    }
    static void RunSeconds(float seconds) { eng::Engine::RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    eng::Renderer& r() { return *renderer_; }
    eng::ScriptedInputSource input;
    std::shared_ptr<eng::RecordingHapticsDevice> haptics;
    RecordingSqueeze* squeeze = nullptr;
    Ending* ending = nullptr;

private:
    std::unique_ptr<eng::Renderer> renderer_;
};

} // namespace ending_testing
