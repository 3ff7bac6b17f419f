// Shared set-up of the widget tests: a game world with a 540×960 screen, scripted input,
// an event system and a scaled root canvas, plus small builders.
#pragma once

#include <string>

#include "engine/ui/ui.h"
#include "support/game_world.h"

namespace widgets_test {

using eng::ui::RectTransform;

class WidgetWorld : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        eng::Engine::SetInputSource(&input);
        eng::Screen::SetSize(540, 960);
        eng::GameObject::Create("EventSystem")->AddComponent<eng::ui::EventSystem>();
        eng::GameObject* root = eng::GameObject::Create<RectTransform>("Canvas");
        root->AddComponent<eng::ui::Canvas>();
        root->AddComponent<eng::ui::CanvasScaler>();
        canvas = root->transform();
        eng::ui::Canvas::ForceUpdateCanvases();
    }

    // A centred rectangle under parent (the canvas when null), in reference pixels.
    eng::GameObject* Rect(const std::string& name, eng::Transform* parent = nullptr,
                          eng::Vector2 pos = {0.0f, 0.0f}, eng::Vector2 size = {200.0f, 100.0f}) {
        eng::GameObject* go = eng::GameObject::Create<RectTransform>(name, parent ? parent : canvas);
        RectTransform::Of(go->transform())->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        return go;
    }
    eng::ui::Text* TextOn(eng::GameObject* go) { return go->AddComponent<eng::ui::Text>(); }
    // Screen point of a canvas-centred position (the scaler's factor is 0.5 at 540×960).
    static eng::Vector2 At(eng::Vector2 pos) { return {270.0f + pos.x * 0.5f, 480.0f + pos.y * 0.5f}; }
    // Runs frames worth seconds of game time (1/60 s each).
    static void Run(float seconds) { eng::Engine::RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    eng::ScriptedInputSource input;
    eng::Transform* canvas = nullptr;
};

} // namespace widgets_test
