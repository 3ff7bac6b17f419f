// ParticleSystem: one step of simulation — ageing and motion, emission by rate and
// bursts, spawn shapes, trigger volumes. Nothing here allocates once the buffers have
// their size (maxParticles, the burst list).
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/transform.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/trigger_volume.h"

namespace eng {

namespace {
// Advances a particle system by one time step. Simulate first ages and moves the particles that
// exist, then emits new ones, then tests trigger volumes, and last ends a system that has stopped
// emitting and run empty. A StepFrame, built once per step, carries spaces, forces and decay
// factors to the motion and spawning code. Particles, custom data and trigger bits lie in parallel
// arrays whose first count_ entries are live, oldest first, so any code that moves a particle must
// move all three.
constexpr float kGravity = 9.81f;
constexpr int kMaxParticlesLimit = 1 << 20;
// A huge step (a hitch, a tool advancing minutes) runs at most this many emission cycles.
constexpr int kMaxCyclesPerStep = 8;
} // namespace

// Values that are the same for all particles of a step, worked out once by MakeStepFrame. Holding
// them here keeps matrix inversions and most exponentials out of the per-particle loop.
struct ParticleSystem::StepFrame {
    float dt = 0.0f;
    float duration = 1.0f;
    Matrix4 emitToSim{1.0f};  // the shape's frame into simulation space
    glm::mat3 dirToSim{1.0f}; // rotation only
    Vector3 gravity{0.0f};    // simulation space, units per second²
    Vector3 extraVelocity{0.0f};
    bool damping = false;
    float drag = 0.0f;
    float speedLimit = 0.0f;
    bool attract = false;
    float attractStrength = 0.0f;
    // e^(−k·dt) for the step's own dt (spawned particles use shorter ones).
    float dragFactor = 1.0f;
    float attractFactor = 1.0f;
    bool attractWorld = true;
    Matrix4 worldToSim{1.0f};
};

// Runs before each step and each Emit, so a changed maxParticles or burst list takes effect there.
// Shrinking cuts the tail of the arrays, which drops the youngest particles. Resetting patternKey_
// makes the renderer rebuild its indices for the new capacity.
void ParticleSystem::EnsureCapacity() {
    int want = std::clamp(desc_.main.maxParticles, 0, kMaxParticlesLimit);
    if (want != capacity_) {
        particles_.resize(static_cast<size_t>(want));
        custom_.resize(static_cast<size_t>(want));
        inside_.resize(static_cast<size_t>(want));
        // At most one entry per particle goes into each list, so this reserve is enough for
        // RunTriggers to push without allocating.
        entered_.reserve(static_cast<size_t>(want));
        exited_.reserve(static_cast<size_t>(want));
        count_ = std::min(count_, want);
        capacity_ = want;
        patternKey_ = -1;
    }
    if (burstFired_.size() != desc_.emission.bursts.size()) burstFired_.resize(desc_.emission.bursts.size(), 0);
}

Matrix4 ParticleSystem::SimToWorld() const {
    if (desc_.main.simulationSpace == SimulationSpace::World || !transform()) return Matrix4(1.0f);
    return transform()->localToWorldMatrix();
}

void ParticleSystem::MakeStepFrame(StepFrame& f, float dt) const {
    f.dt = dt;
    // The floor keeps later divisions by the duration finite and lets the cycle loop in
    // RunEmission make progress.
    f.duration = std::max(desc_.main.duration, 0.01f);
    const bool world = desc_.main.simulationSpace == SimulationSpace::World;
    const Transform* t = transform();
    Matrix4 localToWorld = t ? t->localToWorldMatrix() : Matrix4(1.0f);
    Quaternion worldRot = t ? t->rotation() : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    // A transform scaled to nothing (an effect popping in from zero) has no inverse:
    // treat its space as unscaled rather than filling particles with NaN.
    glm::mat3 basis(localToWorld);
    glm::mat3 toLocal = std::fabs(glm::determinant(basis)) > 1e-12f ? glm::inverse(basis) : glm::mat3(1.0f);

    const ParticleShapeDesc& s = desc_.shape;
    Quaternion shapeRot = EulerDegrees(s.rotation.x, s.rotation.y, s.rotation.z);
    // Read from right to left: a sampled point is scaled, then rotated, then moved to the shape's
    // position.
    Matrix4 shape = glm::translate(Matrix4(1.0f), s.position) * glm::mat4_cast(shapeRot) *
                    glm::scale(Matrix4(1.0f), s.scale);
    f.emitToSim = world ? localToWorld * shape : shape;
    // Directions leave out all scale, so stretching the shape or the object changes where
    // particles start but not which way, or how fast, they leave.
    f.dirToSim = world ? glm::mat3_cast(worldRot * shapeRot) : glm::mat3_cast(shapeRot);

    Vector3 g(0.0f, -kGravity * desc_.main.gravityModifier, 0.0f);
    // Inverting the whole basis also undoes its scale. Under a transform scaled by 2, gravity
    // becomes 4.905 local units, which is again 9.81 in the world.
    f.gravity = world ? g : toLocal * g;

    f.extraVelocity = Vector3(0.0f);
    if (desc_.velocityOverLifetime.enabled) {
        Vector3 v = desc_.velocityOverLifetime.linear;
        bool velWorld = desc_.velocityOverLifetime.space == SimulationSpace::World;
        // Used as it stands when both spaces agree; otherwise it is converted. A local velocity is
        // only rotated into the world, so the object's scale does not speed it up.
        if (velWorld == world) f.extraVelocity = v;
        else f.extraVelocity = world ? worldRot * v : toLocal * v;
    }
    f.damping = desc_.damping.enabled;
    f.drag = std::max(desc_.damping.drag, 0.0f);
    f.speedLimit = std::max(desc_.damping.speedLimit, 0.0f);
    f.attract = desc_.attraction.enabled;
    f.attractStrength = std::max(desc_.attraction.strength, 0.0f);
    f.attractWorld = desc_.attraction.worldSpace;
    f.worldToSim = Matrix4(1.0f);
    if (!world && t && std::fabs(glm::determinant(basis)) > 1e-12f) f.worldToSim = t->worldToLocalMatrix();
    f.dragFactor = std::exp(-f.drag * dt);
    f.attractFactor = std::exp(-f.attractStrength * dt);
}

// Existing particles move before emission because new ones are advanced by their own age as they
// spawn; the other order would move them twice. A paused system ignores the call, and a NaN,
// infinite or negative time counts as 0.
void ParticleSystem::Simulate(float seconds) {
    if (state_ == State::Paused) return;
    if (inTriggerCallback_) {
        Debug::LogWarning("particles: Simulate called from a trigger handler of the same system; ignored");
        return;
    }
    if (autoPlayPending_) {
        autoPlayPending_ = false;
        if (desc_.main.playOnAwake) PlaySelf();
    }
    float dt = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    EnsureCapacity();
    StepFrame f;
    MakeStepFrame(f, dt);
    if (count_ > 0 && dt > 0.0f) IntegrateAll(f);
    if (state_ == State::Playing && emitting_) RunEmission(f, dt);
    if (desc_.trigger.enabled && count_ > 0) RunTriggers();
    if (state_ == State::Playing && !emitting_ && count_ == 0) FinishStop();
}

// Spawns at once, at the current time and with no age, whether or not the system is playing.
// During the start delay time_ is negative, so 0 is used to evaluate the start values. It stops
// early when the system is full.
void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    EnsureCapacity();
    StepFrame f;
    MakeStepFrame(f, 0.0f);
    float at = std::max(time_, 0.0f);
    for (int i = 0; i < count; ++i)
        if (SpawnOne(f, at, 0.0f) < 0) break;
}

// ---------------------------------------------------------------- motion

void ParticleSystem::IntegrateOne(int i, const StepFrame& f, float dt) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.remainingLifetime -= dt;
    // Velocity is updated before position, so the move already uses the new speed. Gravity comes
    // first, then drag, then the speed limit, which means the stored speed never leaves here above
    // a positive limit.
    Vector3 v = p.velocity + f.gravity * dt;
    if (f.damping) {
        if (f.drag > 0.0f) v *= dt == f.dt ? f.dragFactor : std::exp(-f.drag * dt);
        if (f.speedLimit > 0.0f) {
            float speed2 = glm::dot(v, v);
            if (speed2 > f.speedLimit * f.speedLimit) v *= f.speedLimit / std::sqrt(speed2);
        }
    }
    p.velocity = v;
    // The extra velocity moves the particle but is not stored, so it neither builds up from step
    // to step nor counts towards drag and the speed limit.
    p.position += (v + f.extraVelocity) * dt;
    if (f.attract) {
        Vector3 target(custom_[static_cast<size_t>(i)]);
        if (f.attractWorld) target = Vector3(f.worldToSim * Vector4(target, 1.0f));
        // Closes a fixed share of the remaining gap per unit of time, so it never overshoots.
        // Strength 2 over 0.5 s leaves e^-1, about 37% of the distance. The cached factor fits
        // only the full step; particles born within it need their own.
        p.position = target + (p.position - target) * (dt == f.dt ? f.attractFactor : std::exp(-f.attractStrength * dt));
    }
    p.rotation += p.angularVelocity * dt;
}

void ParticleSystem::IntegrateAll(const StepFrame& f) {
    // Age, move and drop the dead in one pass that keeps the survivors' order (oldest
    // first), so particle i stays the same particle from step to step.
    int w = 0;
    for (int r = 0; r < count_; ++r) {
        IntegrateOne(r, f, f.dt);
        if (particles_[static_cast<size_t>(r)].remainingLifetime <= 0.0f) continue;
        if (w != r) {
            particles_[static_cast<size_t>(w)] = particles_[static_cast<size_t>(r)];
            custom_[static_cast<size_t>(w)] = custom_[static_cast<size_t>(r)];
            inside_[static_cast<size_t>(w)] = inside_[static_cast<size_t>(r)];
        }
        ++w;
    }
    count_ = w;
}

// The same order-keeping compaction as in IntegrateAll but without ageing or motion, for particles
// killed by a trigger after the step has already moved them.
void ParticleSystem::RemoveDead() {
    int w = 0;
    for (int r = 0; r < count_; ++r) {
        if (particles_[static_cast<size_t>(r)].remainingLifetime <= 0.0f) continue;
        if (w != r) {
            particles_[static_cast<size_t>(w)] = particles_[static_cast<size_t>(r)];
            custom_[static_cast<size_t>(w)] = custom_[static_cast<size_t>(r)];
            inside_[static_cast<size_t>(w)] = inside_[static_cast<size_t>(r)];
        }
        ++w;
    }
    count_ = w;
}

// ---------------------------------------------------------------- emission

namespace {

Vector3 RandomUnit(ParticleRng& rng) {
    // Uniform height plus uniform angle covers the sphere evenly; picking two uniform angles
    // instead would crowd the poles.
    float z = rng.Range(-1.0f, 1.0f);
    float phi = rng.Value() * 2.0f * kPi;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

} // namespace

// Works in the shape's own frame, whose forward is +Z; SpawnOne takes the results into simulation
// space. A disabled shape or a point emits from the origin along +Z. The number of random draws
// depends on the shape, so changing it also changes what a fixed seed produces afterwards.
void ParticleSystem::SampleShape(Vector3& position, Vector3& direction) {
    const ParticleShapeDesc& s = desc_.shape;
    position = Vector3(0.0f);
    direction = Vector3(0.0f, 0.0f, 1.0f);
    if (!s.enabled) return;
    const float thickness = Mathf::Clamp01(s.radiusThickness);
    const float radius = std::max(s.radius, 0.0f);
    const float arc = std::clamp(s.arc, 0.0f, 360.0f) * kDeg2Rad;
    // Normalised radius uniform over the disc's area, within the thickness band.
    auto discRadius = [&](float u) {
        float inner = 1.0f - thickness;
        // The square root makes up for outer rings having more area. Thickness 1 with u = 0.25
        // gives radius 0.5, which encloses a quarter of the disc; thickness 0 gives 1 every time,
        // the rim alone.
        return std::sqrt(inner * inner + (1.0f - inner * inner) * u);
    };
    switch (s.type) {
    case ParticleShapeType::Point: break;
    case ParticleShapeType::Cone: {
        float phi = rng_.Value() * arc;
        float rn = discRadius(rng_.Value());
        // The direction tilts with the distance from the axis; a point cone spreads
        // over its whole opening instead.
        float spread = radius > 0.0f ? rn : std::sqrt(rng_.Value());
        // On a cone with a radius, a particle on the axis goes straight and one on the rim leaves
        // at the full angle.
        float tilt = std::clamp(s.angle, 0.0f, 90.0f) * kDeg2Rad * spread;
        Vector2 ring(std::cos(phi), std::sin(phi));
        position = Vector3(ring * (rn * radius), 0.0f);
        direction = Vector3(ring * std::sin(tilt), std::cos(tilt));
        if (s.length > 0.0f) position += direction * (rng_.Value() * s.length);
        break;
    }
    case ParticleShapeType::Sphere:
    case ParticleShapeType::Hemisphere: {
        direction = RandomUnit(rng_);
        // Folding the lower half up keeps the distribution even and costs no extra draws.
        if (s.type == ParticleShapeType::Hemisphere) direction.z = std::fabs(direction.z);
        float inner = 1.0f - thickness;
        float inner3 = inner * inner * inner;
        // Volume grows with the cube of the radius, hence the cube root. A full sphere with a draw
        // of 0.125 gives radius 0.5, which holds an eighth of the volume.
        float rn = std::cbrt(inner3 + (1.0f - inner3) * rng_.Value());
        position = direction * (rn * radius);
        break;
    }
    case ParticleShapeType::Box:
        position = Vector3(rng_.Value() - 0.5f, rng_.Value() - 0.5f, rng_.Value() - 0.5f) * s.boxSize;
        break;
    case ParticleShapeType::Edge:
        position = Vector3(rng_.Range(-radius, radius), 0.0f, 0.0f);
        direction = Vector3(0.0f, 1.0f, 0.0f);
        break;
    case ParticleShapeType::Circle: {
        float phi = rng_.Value() * arc;
        float rn = discRadius(rng_.Value());
        Vector2 ring(std::cos(phi), std::sin(phi));
        position = Vector3(ring * (rn * radius), 0.0f);
        direction = Vector3(ring, 0.0f);
        break;
    }
    }
    if (s.randomDirectionAmount > 0.0f) {
        Vector3 mixed = glm::mix(direction, RandomUnit(rng_), Mathf::Clamp01(s.randomDirectionAmount));
        float len = glm::length(mixed);
        // Opposite directions can cancel out when mixed; the shape's direction is kept then,
        // instead of normalising a near-zero vector.
        direction = len > 1e-5f ? mixed / len : direction;
    }
}

// Returns a negative value only when the system is full, which callers take as the sign to stop.
// The index is not proof of a live particle: one whose age uses up its lifetime is removed again
// before the return. The order of the random draws is part of what makes a seed replay the same
// effect.
int ParticleSystem::SpawnOne(const StepFrame& f, float birthTime, float age) {
    if (count_ >= capacity_) return -1;
    const ParticleMainDesc& m = desc_.main;
    const float tn = Mathf::Clamp01(birthTime / f.duration);
    float lifetime = m.startLifetime.Evaluate(tn, rng_.Value());
    // Written as a negation so that a NaN lifetime is rejected too.
    if (!(lifetime > 0.0f)) return count_; // born dead: nothing to add, not a failure
    Vector3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    SampleShape(pos, dir);
    const int i = count_++;
    Particle& p = particles_[static_cast<size_t>(i)];
    p.position = Vector3(f.emitToSim * Vector4(pos, 1.0f));
    Vector3 d = f.dirToSim * dir;
    float dl = glm::length(d);
    p.velocity = (dl > 1e-6f ? d / dl : d) * m.startSpeed.Evaluate(tn, rng_.Value());
    p.startLifetime = lifetime;
    p.remainingLifetime = lifetime;
    p.size = m.startSize.Evaluate(tn, rng_.Value());
    p.rotation = m.startRotation.Evaluate(tn, rng_.Value());
    p.color = m.startColor.Evaluate(tn, rng_.Value());
    p.angularVelocity =
        desc_.rotationOverLifetime.enabled ? desc_.rotationOverLifetime.angularVelocity.Evaluate(tn, rng_.Value()) : 0.0f;
    p.randomSeed = rng_.Next();
    // The slot may hold data from a dead particle. It has to be cleared before IntegrateOne, which
    // reads the attraction target from it; the cleared bits make a particle born inside a volume
    // count as entering.
    custom_[static_cast<size_t>(i)] = Vector4(0.0f);
    inside_[static_cast<size_t>(i)] = 0u;
    // Particles born during the step have lived part of it already: a stream leaves the
    // emitter spread out instead of in clumps, one per frame.
    if (age > 0.0f) {
        IntegrateOne(i, f, age);
        if (p.remainingLifetime <= 0.0f) --count_; // the last one: dropping it keeps order
    }
    return i;
}

// Fires the bursts due in the half-open window from <= time < to, so one that falls exactly on a
// step's end waits for the next step and is not fired twice. burstFired_ remembers how many shots
// of each burst are used up in this cycle.
void ParticleSystem::EmitBursts(const StepFrame& f, float from, float to, float stepEnd) {
    const auto& bursts = desc_.emission.bursts;
    for (size_t k = 0; k < bursts.size(); ++k) {
        const ParticleBurst& b = bursts[k];
        // Zero or fewer cycles means repeat until the duration ends. The minimum interval keeps
        // the shot times moving forward, so the loop comes to an end.
        const int cycles = b.cycles <= 0 ? INT_MAX : b.cycles;
        const float interval = std::max(b.interval, 1e-4f);
        int& fired = burstFired_[k];
        while (fired < cycles) {
            float at = b.time + static_cast<float>(fired) * interval;
            if (at >= to || at >= f.duration) break;
            // Counted before the checks below, so a shot that was missed or lost its probability
            // roll is spent and not tried again on the next step.
            ++fired;
            if (at < from) continue; // passed while emission was off
            if (b.probability < 1.0f && rng_.Value() >= b.probability) continue;
            int n = b.count;
            // Both ends of the range can occur. With count 5 and maxCount 8, a draw of 0.9 gives
            // 0.9 * 4 = 3.6, cut to 3, so 8 particles.
            if (b.maxCount > b.count) n += static_cast<int>(rng_.Value() * static_cast<float>(b.maxCount - b.count + 1));
            float age = std::max(stepEnd - at, 0.0f);
            for (int j = 0; j < n; ++j)
                if (SpawnOne(f, at, age) < 0) break;
        }
    }
}

// Splits the step into segments, one per pass through the duration, and emits for each. time_ is
// the position within the cycle and is negative during the start delay. end is measured from the
// start of the current cycle, so end minus a birth time is the particle's age at the end of the
// step.
void ParticleSystem::RunEmission(const StepFrame& f, float dt) {
    const ParticleEmissionDesc& e = desc_.emission;
    float t = time_;
    float end = time_ + dt;
    for (int cycle = 0; cycle < kMaxCyclesPerStep; ++cycle) {
        if (end <= 0.0f) { // still in the start delay
            time_ = end;
            return;
        }
        t = std::max(t, 0.0f);
        const float segEnd = std::min(end, f.duration);
        if (e.enabled && segEnd > t) {
            float rate = e.rateOverTime.Evaluate(t / f.duration, rng_.Value());
            if (rate > 0.0f) {
                float before = emitAccumulator_;
                emitAccumulator_ += rate * (segEnd - t);
                int n = static_cast<int>(std::floor(emitAccumulator_));
                // The fraction is carried over, so low rates still emit. Rate 10 over 0.25 s gives
                // 2.5: two particles now and 0.5 kept. If the system is full, the whole ones that
                // found no room are dropped, not saved up.
                emitAccumulator_ -= static_cast<float>(n);
                for (int j = 1; j <= n; ++j) {
                    // Particle j of the segment is due when the running count reaches j.
                    float birth = std::min(t + (static_cast<float>(j) - before) / rate, segEnd);
                    if (SpawnOne(f, birth, std::max(end - birth, 0.0f)) < 0) break;
                }
            }
        }
        if (e.enabled && !e.bursts.empty()) EmitBursts(f, t, segEnd, end);
        if (end < f.duration) {
            time_ = end;
            return;
        }
        if (!desc_.main.looping) {
            time_ = f.duration;
            // Only emission ends here. Live particles go on, and Simulate finishes the stop once
            // the last is gone.
            emitting_ = false;
            return;
        }
        // Next cycle: bursts fire again.
        end -= f.duration;
        t = 0.0f;
        std::fill(burstFired_.begin(), burstFired_.end(), 0);
        if (end <= 0.0f) {
            time_ = 0.0f;
            return;
        }
    }
    // Reached when the step spans more cycles than the limit; the rest emit nothing. With a
    // duration of 1 and an end of 20.5, eight cycles emit, 12.5 s are skipped and the clock lands
    // on 0.5.
    time_ = std::fmod(end, f.duration);
}

// ---------------------------------------------------------------- triggers

void ParticleSystem::RunTriggers() {
    const ParticleTriggerDesc& td = desc_.trigger;
    ParticleTriggerVolume::Prepared volumes[kMaxParticleTriggerVolumes];
    uint32_t active = 0u;
    const int nv = std::min(static_cast<int>(td.volumes.size()), kMaxParticleTriggerVolumes);
    for (int k = 0; k < nv; ++k) {
        ParticleTriggerVolume* v = td.volumes[static_cast<size_t>(k)].get();
        if (!v || !v->isActiveAndEnabled()) continue;
        volumes[k] = v->Prepare();
        // Bit k stands for slot k of the volume list, so reordering the list changes what stored
        // bits refer to. A volume that is disabled loses its bit, and particles that were inside
        // it count as having left.
        active |= 1u << k;
    }
    entered_.clear();
    exited_.clear();
    const bool local = desc_.main.simulationSpace == SimulationSpace::Local;
    const Matrix4 toWorld = SimToWorld();
    // Size is a full width, so half of it is the radius. A scale of 0 tests the bare centre.
    const float radiusScale = std::max(td.radiusScale, 0.0f) * 0.5f;
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        Vector3 w = local ? Vector3(toWorld * Vector4(p.position, 1.0f)) : p.position;
        float radius = radiusScale > 0.0f ? CurrentSize(p) * radiusScale : 0.0f;
        uint32_t now = 0u;
        // Visits the set bits only, clearing the lowest one each time.
        for (uint32_t bits = active; bits != 0u; bits &= bits - 1u) {
            int k = std::countr_zero(bits);
            if (volumes[k].Contains(w, radius)) now |= 1u << k;
        }
        uint32_t old = inside_[static_cast<size_t>(i)];
        // Entering any new volume counts, even while still inside another. Old bits 01 and new
        // bits 10 put the particle in both lists, once in each.
        if (now & ~old) entered_.push_back(i);
        if (old & ~now) exited_.push_back(i);
        inside_[static_cast<size_t>(i)] = now;
    }

    auto reports = [](ParticleTriggerAction a) {
        return a == ParticleTriggerAction::Callback || a == ParticleTriggerAction::CallbackAndKill;
    };
    auto kills = [](ParticleTriggerAction a) {
        return a == ParticleTriggerAction::Kill || a == ParticleTriggerAction::CallbackAndKill;
    };
    const bool reportEnter = reports(td.enter) && !entered_.empty();
    const bool reportExit = reports(td.exit) && !exited_.empty();
    if (reportEnter || reportExit) {
        ParticleTriggerReport report;
        report.system = this;
        if (reportEnter) report.entered = entered_;
        if (reportExit) report.exited = exited_;
        const int before = count_;
        // While this is set, Simulate refuses to run for this system; a nested step would compact
        // the particles and rebuild the very lists being reported.
        inTriggerCallback_ = true;
        onParticleTrigger.Invoke(report);
        inTriggerCallback_ = false;
        // A handler that cleared or replaced the particles took the indices with them.
        if (count_ < before) {
            entered_.clear();
            exited_.clear();
            return;
        }
    }
    bool killed = false;
    if (kills(td.enter))
        for (int i : entered_) {
            // Kills only mark the particle. Removing it here would shift those behind it and make
            // the remaining indices wrong, so RemoveDead compacts once after both lists are done.
            particles_[static_cast<size_t>(i)].remainingLifetime = 0.0f;
            killed = true;
        }
    if (kills(td.exit))
        for (int i : exited_) {
            particles_[static_cast<size_t>(i)].remainingLifetime = 0.0f;
            killed = true;
        }
    entered_.clear();
    exited_.clear();
    if (killed) RemoveDead();
}

} // namespace eng
