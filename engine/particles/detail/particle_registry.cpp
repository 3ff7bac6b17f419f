#include "engine/particles/detail/particle_registry.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/particles/particle_system.h"

namespace eng::detail {

namespace {

struct Registry {
    std::vector<ParticleSystem*> systems;
    int walkDepth = 0;
    bool needsCompact = false;
    bool installed = false;
    int hooks[2] = {0, 0};
    // Hooks carry the generation they were installed in; hooks that could not be removed
    // (the last system went away inside a hook) see a newer one and do nothing until
    // the world holding them ends. A plain number keeps the hook small enough that the
    // engine's per-frame copy of it never allocates.
    uint64_t generation = 0;
    Renderer* lastRenderer = nullptr;
    int64_t lastFrame = -1;
};

Registry& R() {
    static Registry r;
    return r;
}

void SimulateAll() {
    ParticleRegistryWalk walk;
    const auto& systems = R().systems;
    // Index walk: systems enabled by a trigger handler append and step this frame too.
    for (size_t i = 0; i < systems.size(); ++i)
        if (ParticleSystem* ps = systems[i]; ps && ps->isActiveAndEnabled()) ParticleSystemAccess::SimulateFrame(*ps);
}

void SubmitCurrent() {
    Renderer* r = Renderer::Current();
    if (!r || !r->inFrame()) return;
    Registry& reg = R();
    if (reg.lastRenderer == r && reg.lastFrame == r->frameIndex()) return;
    reg.lastRenderer = r;
    reg.lastFrame = r->frameIndex();
    ParticleSystem::SubmitAll(*r);
}

void Install() {
    Registry& reg = R();
    if (reg.installed || !Engine::initialized()) return;
    const uint64_t generation = ++reg.generation;
    // After LateUpdate, so emitters that animators moved this frame emit from there.
    reg.hooks[0] = Engine::AddPhaseHook(FramePhase::PreRender, [generation] {
        if (R().generation == generation) SimulateAll();
    });
    reg.hooks[1] = Engine::AddPhaseHook(FramePhase::Render, [generation] {
        if (R().generation == generation) SubmitCurrent();
    });
    reg.installed = true;
}

void Uninstall() {
    Registry& reg = R();
    if (!reg.installed) return;
    ++reg.generation;
    if (reg.walkDepth == 0 && Engine::initialized())
        for (int id : reg.hooks) Engine::RemovePhaseHook(id);
    reg.installed = false;
}

void Compact() {
    Registry& reg = R();
    if (!reg.needsCompact || reg.walkDepth > 0) return;
    std::erase(reg.systems, nullptr);
    reg.needsCompact = false;
}

} // namespace

void RegisterParticleSystem(ParticleSystem* ps) {
    Registry& reg = R();
    if (std::find(reg.systems.begin(), reg.systems.end(), ps) != reg.systems.end()) return;
    reg.systems.push_back(ps);
    Install();
}

void UnregisterParticleSystem(ParticleSystem* ps) {
    Registry& reg = R();
    auto it = std::find(reg.systems.begin(), reg.systems.end(), ps);
    if (it == reg.systems.end()) return;
    if (reg.walkDepth > 0) {
        *it = nullptr;
        reg.needsCompact = true;
    } else {
        reg.systems.erase(it);
    }
    bool any = std::any_of(reg.systems.begin(), reg.systems.end(), [](ParticleSystem* p) { return p != nullptr; });
    if (!any) Uninstall();
}

const std::vector<ParticleSystem*>& RegisteredParticleSystems() { return R().systems; }

ParticleRegistryWalk::ParticleRegistryWalk() { ++R().walkDepth; }
ParticleRegistryWalk::~ParticleRegistryWalk() {
    --R().walkDepth;
    Compact();
}

} // namespace eng::detail
