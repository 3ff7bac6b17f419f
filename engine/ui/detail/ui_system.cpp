#include "engine/ui/detail/ui_system.h"

#include <memory>

#include "engine/core/debug.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_renderer.h"

namespace eng::ui::detail {

namespace {

struct SystemState {
    int users = 0;
    int hooks[3] = {0, 0, 0};
    bool installed = false;
    // Hooks left behind by a release inside a hook read this and do nothing.
    std::shared_ptr<bool> alive;
    int depth = 0;
};

SystemState& S() {
    static SystemState s;
    return s;
}

struct HookScope {
    HookScope() { ++S().depth; }
    ~HookScope() { --S().depth; }
};

void Install() {
    SystemState& s = S();
    s.alive = std::make_shared<bool>(true);
    std::shared_ptr<bool> alive = s.alive;
    s.hooks[0] = Engine::AddPhaseHook(FramePhase::AfterInput, [alive] {
        if (!*alive) return;
        HookScope scope;
        Canvas::ForceUpdateCanvases();
        if (EventSystem* es = EventSystem::current()) es->Process();
    });
    s.hooks[1] = Engine::AddPhaseHook(FramePhase::PreRender, [alive] {
        if (!*alive) return;
        HookScope scope;
        Canvas::ForceUpdateCanvases();
    });
    s.hooks[2] = Engine::AddPhaseHook(FramePhase::Render, [alive] {
        if (!*alive) return;
        HookScope scope;
        UiRenderer::SubmitFrame();
    });
    s.installed = true;
}

void Uninstall() {
    SystemState& s = S();
    if (!s.installed) return;
    *s.alive = false;
    // Removing a hook while hooks run would disturb the loop's iteration: leave the dead
    // ones in place then (they are gone with the world).
    if (s.depth == 0)
        for (int id : s.hooks) Engine::RemovePhaseHook(id);
    s.installed = false;
}

} // namespace

void RetainUiSystem() {
    if (S().users++ == 0) Install();
}

void ReleaseUiSystem() {
    if (S().users <= 0) return;
    if (--S().users == 0) Uninstall();
}

bool InUiHook() { return S().depth > 0; }

RectTransform* SlotOwner(Component* c, const char* what) {
    RectTransform* rt = RectTransform::Of(c->transform());
    if (!rt)
        Debug::LogError(std::string(what) + " on \"" + c->gameObject()->name() +
                        "\" needs a RectTransform: create the object with GameObject::Create<RectTransform>.");
    return rt;
}

} // namespace eng::ui::detail
