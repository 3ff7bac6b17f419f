// ParticleSystem: settings, playback states, children, live-particle access.
#include "engine/particles/particle_system.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/particles/detail/particle_registry.h"
#include "engine/particles/trigger_volume.h"

namespace eng {

// The clock choice and simulationSpeed are applied here, before Simulate, so a direct call to
// Simulate goes through neither. With simulationSpeed 2, a 0.02 s frame passes 0.04 s.
void ParticleSystemAccess::SimulateFrame(ParticleSystem& ps) {
    const ParticleMainDesc& m = ps.desc_.main;
    float dt = m.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    ps.Simulate(dt * m.simulationSpeed);
}

ParticleSystem::ParticleSystem() : ParticleSystem(ParticleDesc{}) {}

// A randomSeed of 0 asks for a drawn seed, and the added 1 turns a draw of 0 into seed 1.
ParticleSystem::ParticleSystem(const ParticleDesc& desc) {
    // One draw from the game's generator per system keeps runs reproducible by seed
    // while the particles themselves draw from the system's own stream.
    rng_.Seed(desc.main.randomSeed != 0 ? desc.main.randomSeed
                                        : static_cast<uint64_t>(Random::Range(0, 0x7fffffff)) + 1u);
    Configure(desc);
}

// OnDisable, OnDestroy and the destructor each unregister, so the registry has to tolerate being
// handed the same system more than once.
ParticleSystem::~ParticleSystem() { detail::UnregisterParticleSystem(this); }

void ParticleSystem::Configure(const ParticleDesc& desc) {
    desc_ = desc;
    // A fixed seed rewinds the random stream even while particles are alive; a seed of 0 leaves
    // the current stream running on.
    if (desc_.main.randomSeed != 0) rng_.Seed(desc_.main.randomSeed);
    EnsureCapacity();
}

void ParticleSystem::AddTriggerVolume(ParticleTriggerVolume* volume) {
    if (!volume) return;
    auto& list = desc_.trigger.volumes;
    // Each volume owns one bit of a particle's 32-bit inside_ mask, chosen by its position in this
    // list, so a 33rd volume would have no bit.
    if (static_cast<int>(list.size()) >= kMaxParticleTriggerVolumes) {
        Debug::LogWarning("particles: a trigger module tests at most 32 volumes; volume ignored");
        return;
    }
    list.emplace_back(volume);
    desc_.trigger.enabled = true;
}

// ---------------------------------------------------------------- lifecycle

void ParticleSystem::OnEnable() {
    detail::RegisterParticleSystem(this);
    // Only a request is recorded. PlaySelf, StopSelf and PauseSelf each clear it, which is how an
    // explicit call before the first step takes precedence.
    autoPlayPending_ = true;
}

void ParticleSystem::OnDisable() {
    detail::UnregisterParticleSystem(this);
    autoPlayPending_ = false;
    ClearSelf();
    // The state is set directly instead of through FinishStop, so disabling neither invokes
    // onStopped nor runs the stop action.
    state_ = State::Stopped;
    emitting_ = false;
}

void ParticleSystem::OnDestroy() {
    detail::UnregisterParticleSystem(this);
    ReleaseRenderResources();
}

// ---------------------------------------------------------------- playback

template <class Fn>
void ParticleSystem::ForEachSystem(bool withChildren, Fn&& fn) {
    // The walk below starts at the children, so another ParticleSystem on this same object is not
    // visited.
    fn(*this);
    if (!withChildren || !transform()) return;
    // Depth-first over the hierarchy below, without building a list.
    auto walk = [&fn](auto& self, Transform* t) -> void {
        for (Transform* child : t->children()) {
            if (GameObject* go = child->gameObject())
                for (const auto& c : go->components())
                    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && !ps->IsDestroying()) fn(*ps);
            // The descent happens whether or not the child had a ParticleSystem, so systems under
            // plain grouping objects are reached too.
            self(self, child);
        }
    };
    walk(walk, transform());
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForEachSystem(withChildren, [behavior](ParticleSystem& ps) { ps.StopSelf(behavior); });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.PauseSelf(); });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.ClearSelf(); });
}

// Live particles are kept; only the clock, emission bookkeeping and, with a fixed seed, the random
// stream start over. A startDelay of 1.5 sets time_ to -1.5, while a negative delay counts as 0.
void ParticleSystem::Restart() {
    time_ = -std::max(desc_.main.startDelay, 0.0f);
    emitAccumulator_ = 0.0f;
    std::fill(burstFired_.begin(), burstFired_.end(), 0);
    if (desc_.main.randomSeed != 0) rng_.Seed(desc_.main.randomSeed);
    emitting_ = true;
    state_ = State::Playing;
}

void ParticleSystem::PlaySelf() {
    autoPlayPending_ = false;
    if (state_ == State::Paused) {
        // Resuming leaves time_ and emitting_ alone, so a system stopped while paused comes back
        // not emitting and just lets its particles finish. One paused from Stopped has no run to
        // resume and restarts.
        if (pausedFrom_ == State::Playing) {
            state_ = State::Playing;
            return;
        }
        Restart();
        return;
    }
    if (state_ == State::Playing && emitting_) return;
    Restart();
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    autoPlayPending_ = false;
    // Cleared before the paused check below, so that a Stop during a pause still holds after Play
    // resumes.
    emitting_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) {
        ClearSelf();
        state_ = State::Stopped;
        return;
    }
    // A paused system keeps its frozen particles; they finish once it plays again.
    if (state_ == State::Paused) return;
    // With no particles left there is no last death to wait for, so the stop completes here. An
    // already stopped system skips this, and onStopped does not fire again.
    if (state_ == State::Playing && count_ == 0) FinishStop();
}

void ParticleSystem::PauseSelf() {
    autoPlayPending_ = false;
    // A second Pause would otherwise store Paused in pausedFrom_, and the next Play would restart
    // instead of resuming.
    if (state_ == State::Paused) return;
    pausedFrom_ = state_;
    state_ = State::Paused;
}

void ParticleSystem::ClearSelf() {
    count_ = 0;
    // Both lists hold indices into particles_, so they must not outlive the particles they point
    // at.
    entered_.clear();
    exited_.clear();
}

void ParticleSystem::FinishStop() {
    // State is settled before onStopped runs, so a Play made by a handler is not overwritten here.
    // The stop action still follows it.
    state_ = State::Stopped;
    emitting_ = false;
    onStopped.Invoke(*this);
    switch (desc_.main.stopAction) {
    case ParticleStopAction::None: break;
    case ParticleStopAction::Disable:
        if (gameObject()) gameObject()->SetActive(false);
        break;
    case ParticleStopAction::Destroy:
        if (gameObject()) Object::Destroy(gameObject());
        break;
    }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    const_cast<ParticleSystem*>(this)->ForEachSystem(withChildren, [&alive](ParticleSystem& ps) {
        // A system paused while emitting counts as alive only if it has particles, because
        // isEmitting requires the Playing state.
        if (ps.count_ > 0 || ps.isEmitting()) alive = true;
    });
    return alive;
}

// ---------------------------------------------------------------- live particles

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out.resize(static_cast<size_t>(count_));
    std::copy_n(particles_.begin(), count_, out.begin());
    return count_;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    int n = std::min(count_, static_cast<int>(out.size()));
    std::copy_n(particles_.begin(), n, out.begin());
    return n;
}

void ParticleSystem::SetParticles(std::span<const Particle> particles) {
    EnsureCapacity();
    int n = std::min(static_cast<int>(particles.size()), capacity_);
    std::copy_n(particles.begin(), n, particles_.begin());
    // New slots start with no custom data and outside every trigger volume.
    for (int i = count_; i < n; ++i) {
        custom_[static_cast<size_t>(i)] = Vector4(0.0f);
        inside_[static_cast<size_t>(i)] = 0u;
    }
    // Updated last because the loop above needs the old count. Going from 3 particles to 5 resets
    // slots 3 and 4, while slots 0 to 2 keep their custom data and volume bits whichever particles
    // now fill them.
    count_ = n;
}

int ParticleSystem::GetCustomParticleData(std::vector<Vector4>& out) const {
    out.resize(static_cast<size_t>(count_));
    std::copy_n(custom_.begin(), count_, out.begin());
    return count_;
}

void ParticleSystem::SetCustomParticleData(std::span<const Vector4> data) {
    int n = std::min(count_, static_cast<int>(data.size()));
    std::copy_n(data.begin(), n, custom_.begin());
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    Color c = p.color;
    if (desc_.colorOverLifetime.enabled) {
        Color k = desc_.colorOverLifetime.color.Evaluate(p.normalizedAge());
        c = Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
    }
    return c;
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    float s = p.size;
    if (desc_.sizeOverLifetime.enabled) s *= desc_.sizeOverLifetime.size.Evaluate(p.normalizedAge());
    // A size curve may dip below zero: size 2 times -0.25 gives -0.5, which is returned as 0.
    return std::max(s, 0.0f);
}

int ParticleSystem::GetTriggerParticles(ParticleTriggerEventType type, std::vector<Particle>& out) const {
    const std::vector<int>& list = type == ParticleTriggerEventType::Enter ? entered_ : exited_;
    out.resize(list.size());
    // List order is kept because SetTriggerParticles matches particles to slots by position alone.
    for (size_t i = 0; i < list.size(); ++i) out[i] = particles_[static_cast<size_t>(list[i])];
    return static_cast<int>(list.size());
}

void ParticleSystem::SetTriggerParticles(ParticleTriggerEventType type, std::span<const Particle> particles) {
    const std::vector<int>& list = type == ParticleTriggerEventType::Enter ? entered_ : exited_;
    size_t n = std::min(list.size(), particles.size());
    for (size_t i = 0; i < n; ++i) {
        int index = list[i];
        // A handler may have shrunk the live set since the lists were filled, for instance through
        // SetParticles. With 5 particles left, an entry for index 7 is skipped.
        if (index < count_) particles_[static_cast<size_t>(index)] = particles[i];
    }
}

} // namespace eng
