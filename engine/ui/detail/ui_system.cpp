#include "engine/ui/detail/ui_system.h"

#include <cstdint>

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
    // Each installation's hooks carry its number; hooks left behind by a release inside a
    // hook see a newer one and do nothing. A plain number keeps each hook small enough
    // that the engine's per-frame copy of it never allocates.
    uint64_t generation = 0;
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
    const uint64_t generation = ++s.generation;
    s.hooks[0] = Engine::AddPhaseHook(FramePhase::AfterInput, [generation] {
        if (S().generation != generation) return;
        HookScope scope;
        Canvas::ForceUpdateCanvases();
        if (EventSystem* es = EventSystem::current()) es->Process();
    });
    s.hooks[1] = Engine::AddPhaseHook(FramePhase::PreRender, [generation] {
        if (S().generation != generation) return;
        HookScope scope;
        Canvas::ForceUpdateCanvases();
    });
    s.hooks[2] = Engine::AddPhaseHook(FramePhase::Render, [generation] {
        if (S().generation != generation) return;
        HookScope scope;
        UiRenderer::SubmitFrame();
    });
    s.installed = true;
}

void Uninstall() {
    SystemState& s = S();
    if (!s.installed) return;
    ++s.generation;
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
