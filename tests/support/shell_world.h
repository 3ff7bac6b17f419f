// A whole game in a headless world: every build scene registered, the shell loaded, the
// null renderer current, input scripted. Tests drive it like a player: they tap buttons
// found by name where they are on screen.
#pragma once

#include <memory>
#include <string>

#include "content/scenes.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/ui.h"
#include "game/flow.h"
#include "support/game_world.h"

namespace testing_support {

class ShellWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        renderer_ = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        eng::Renderer::SetCurrent(renderer_.get());
        eng::RenderSystem::Install(renderer_.get());
        eng::Screen::SetSize(540, 960);
        eng::RenderSystem::SetScreenSize(540, 960);
        eng::Engine::SetInputSource(&input);
        PumpAudioWithFrames();
        Tessary::Content::RegisterScenes();
    }
    void TearDown() override {
        eng::Engine::Shutdown();
        eng::RenderSystem::Uninstall();
        renderer_.reset();
        GameWorld::TearDown();
    }

    // Loads the shell and runs until the menu flow has settled (or the first level started).
    Tessary::HyperCasual::Glacimel::Flow* Launch(int settleFrames = 120) {
        eng::SceneManager::LoadScene(0, eng::LoadSceneMode::Single);
        flow = eng::FindObjectOfType<Tessary::HyperCasual::Glacimel::Flow>();
        EXPECT_NE(flow, nullptr);
        eng::Engine::RunUntil([this] { return flow && flow->Inited(); }, 120);
        eng::Engine::RunFrames(settleFrames);
        return flow;
    }

    // The active button of that object name, or nullptr.
    eng::ui::Button* FindButton(const std::string& name) {
        for (auto* b : eng::FindObjectsOfType<eng::ui::Button>())
            if (b->gameObject()->name() == name && b->gameObject()->activeInHierarchy()) return b;
        return nullptr;
    }
    // Taps the button's centre on screen; answers whether it was there to tap.
    bool Tap(const std::string& name, int framesAfter = 3) {
        eng::ui::Button* b = FindButton(name);
        if (!b) return false;
        input.Tap(eng::ui::RectTransform::Of(b->transform())->worldRect().center());
        eng::Engine::RunFrames(framesAfter);
        return true;
    }
    void PressBack(int framesAfter = 2) {
        input.Key(eng::KeyCode::Escape);
        eng::Engine::RunFrames(framesAfter);
    }
    bool Showing(const std::string& objectName) {
        for (eng::GameObject* go : eng::Engine::AllGameObjects())
            if (go->name() == objectName && go->activeInHierarchy()) return true;
        return false;
    }
    // Relaunch with the same store: a second start of the application.
    void Restart() {
        eng::Engine::Shutdown();
        ResetGameStatics();
        Tessary::Services::OutsideServices::UseRecordingFakes();
        eng::Engine::Init({});
        eng::RenderSystem::Install(renderer_.get());
        eng::Engine::SetInputSource(&input);
        PumpAudioWithFrames();
    }


    eng::ScriptedInputSource input;
    Tessary::HyperCasual::Glacimel::Flow* flow = nullptr;

private:
    std::unique_ptr<eng::Renderer> renderer_;
};

} // namespace testing_support
