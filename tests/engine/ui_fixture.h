// Shared set-up of the interface tests: a headless engine with scripted input, a
// 540×960 screen and helpers that build rect trees.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace uitest {

using namespace eng;
using namespace eng::ui;
using eng::ui::Image; // not eng::Image, the renderer's CPU picture

// Counts the events an object receives (one letter each: d u c e x b g n).
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    std::string log;
    void OnPointerDown(PointerEventData&) override { log += 'd'; }
    void OnPointerUp(PointerEventData&) override { log += 'u'; }
    void OnPointerClick(PointerEventData&) override { log += 'c'; }
    void OnPointerEnter(PointerEventData&) override { log += 'e'; }
    void OnPointerExit(PointerEventData&) override { log += 'x'; }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        Engine::SetInputSource(&input);
        Screen::SetSize(540, 960);
    }
    void TearDown() override { Engine::Shutdown(); }

    // A root canvas; scaled: 1080×1920 reference (factor 0.5 at 540×960), else factor 1.
    Canvas* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0, bool scaled = true) {
        GameObject* go = GameObject::Create<RectTransform>(name);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->sortingOrder = sortingOrder;
        if (scaled) go->AddComponent<CanvasScaler>();
        Canvas::ForceUpdateCanvases();
        return canvas;
    }

    static RectTransform* MakeRect(const char* name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                                   Vector2 pivot, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::Create<RectTransform>(name, parent);
        auto* rt = RectTransform::Of(go->transform());
        rt->SetLayout(anchorMin, anchorMax, pivot, pos, size);
        return rt;
    }
    // Centre-anchored, centre pivot.
    static RectTransform* Centered(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
        return MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    }
    // A centred image with a button.
    static Button* MakeButton(const char* name, Transform* parent, Vector2 pos, Vector2 size, int* clicks) {
        RectTransform* rt = Centered(name, parent, pos, size);
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        if (clicks) b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }

    EventSystem* AddEventSystem() { return GameObject::Create("EventSystem")->AddComponent<EventSystem>(); }

    static GameObject* HitAt(Vector2 p) {
        RaycastResult r;
        return RaycastScreen(p, r) ? r.gameObject : nullptr;
    }

    ScriptedInputSource input;
};

} // namespace uitest

