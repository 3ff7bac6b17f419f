// ParticleSystem: the particle component. Included by particles.h; see its index.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/particles/detail/particle_rng.h"
#include "engine/particles/particle_types.h"
#include "engine/render/render.h"

namespace eng {

class ParticleSystem;
class Transform;

// How Stop treats the particles already alive.
enum class ParticleStopBehavior : uint8_t {
    StopEmitting,         // no new particles; the live ones finish their lives
    StopEmittingAndClear, // no new particles and the live ones vanish now
};

enum class ParticleTriggerEventType : uint8_t { Enter, Exit };

// What onParticleTrigger hands its handlers. Indices name live particles (particles()[i])
// and are valid only while the handler runs; particles to be killed by the trigger
// action are still alive then, so handlers can read them.
struct ParticleTriggerReport {
    ParticleSystem* system = nullptr;
    std::span<const int> entered; // each particle that crossed into a volume this step, once
    std::span<const int> exited;  // filled only when the exit action reports
};

class ParticleSystem : public Behaviour {
public:
    ParticleSystem();
    // AddComponent<ParticleSystem>(desc).
    explicit ParticleSystem(const ParticleDesc& desc);
    ~ParticleSystem() override;

    // ---- Settings -------------------------------------------------------------------
    // Replaces every setting. Live particles stay (up to the new maxParticles).
    void Configure(const ParticleDesc& desc);
    // The settings, to change in place (`ps->desc().main.startColor = c`); changes apply
    // from the next step.
    ParticleDesc& desc() { return desc_; }
    const ParticleDesc& desc() const { return desc_; }
    // Adds a volume to the trigger module and enables it.
    void AddTriggerVolume(ParticleTriggerVolume* volume);

    // ---- Playback -------------------------------------------------------------------
    // States: stopped → Play → playing (emitting) → Stop, or the end of a non-looping
    // duration → playing, not emitting, until the last particle dies → stopped.
    // Pause freezes everything in any state; Play resumes where Pause froze. Play on a
    // system that is not emitting restarts its time (bursts fire again); on one that is
    // emitting it does nothing. playOnAwake plays at the first step after the system is
    // enabled unless Play, Stop or Pause were called in between. Disabling the object
    // stops and clears the system.
    // withChildren: also every ParticleSystem below this object in the hierarchy.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes every live particle now; the playback state is unchanged.
    void Clear(bool withChildren = true);
    // Emits count particles now from the shape, with the start values, whatever the
    // state (they live and move even on a stopped system unless it is paused).
    void Emit(int count);
    // Advances the system by seconds as one frame would (unless paused). The engine calls
    // this for every enabled system after LateUpdate with the frame's delta time; call it
    // yourself only for systems you drive by hand (tools, benchmarks, tests).
    void Simulate(float seconds);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    int particleCount() const { return count_; }
    // Seconds into the current cycle (negative during the start delay).
    float time() const { return time_; }
    // Whether this system (and, withChildren, any below it) still emits or has particles.
    bool IsAlive(bool withChildren = true) const;
    // Fired when the system comes to a stop by itself (its last particle died after
    // Stop or the end of a non-looping duration), before the stop action runs.
    Event<void(ParticleSystem&)> onStopped;

    // ---- Live particles -------------------------------------------------------------
    // Views of the live particles, oldest first. Invalidated by the next step, Emit,
    // Clear or SetParticles. Writing through the mutable view changes the particles.
    std::span<const Particle> particles() const { return {particles_.data(), static_cast<size_t>(count_)}; }
    std::span<Particle> particles() { return {particles_.data(), static_cast<size_t>(count_)}; }
    // Copies the live particles into out (resized to particleCount); answers the count.
    int GetParticles(std::vector<Particle>& out) const;
    // Copies up to out.size() particles; answers how many were copied.
    int GetParticles(std::span<Particle> out) const;
    // Replaces the live particles by these (at most maxParticles). A particle with no
    // remaining lifetime dies at the next step.
    void SetParticles(std::span<const Particle> particles);
    // The first custom-data stream: one Vector4 per live particle, zero at birth.
    std::span<Vector4> customData() { return {custom_.data(), static_cast<size_t>(count_)}; }
    int GetCustomParticleData(std::vector<Vector4>& out) const;
    // Writes data to the first min(data.size(), particleCount) particles.
    void SetCustomParticleData(std::span<const Vector4> data);
    // A particle's colour and size as drawn now (start values × over-lifetime modules).
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;

    // ---- Trigger module -------------------------------------------------------------
    // Called during the step, once per step with any crossing to report.
    Event<void(const ParticleTriggerReport&)> onParticleTrigger;
    // Inside an onParticleTrigger handler: copies the particles of that crossing type.
    int GetTriggerParticles(ParticleTriggerEventType type, std::vector<Particle>& out) const;
    // Inside a handler: writes them back (same order and count as GetTriggerParticles).
    void SetTriggerParticles(ParticleTriggerEventType type, std::span<const Particle> particles);

    // ---- Rendering ------------------------------------------------------------------
    // Billboard modes draw with a material on BillboardShader (its vertex layout: centre,
    // corner sign and mode in the uv, rotation or stretch axis in the normal); Mesh mode
    // with any mesh material. Null (the default): a material the system makes and owns,
    // with the descriptor's blend; the system never destroys a material it was given.
    void SetMaterial(MaterialHandle material);
    // The material that draws this system; the default one is made on demand in
    // Renderer::Current() (null without a renderer).
    MaterialHandle GetMaterial();
    // Optional per-system values over the material (not owned).
    void SetPropertyBlock(PropertyBlockHandle block) { block_ = block; }
    PropertyBlockHandle propertyBlock() const { return block_; }
    // The mesh of Mesh mode, copied (the first sub-mesh is used). Re-sizes buffers once.
    void SetMesh(const MeshData& mesh);
    // The same from a renderer mesh's CPU copy; false when the renderer has none.
    bool SetMesh(Renderer& renderer, MeshHandle mesh);
    const MeshData& mesh() const { return mesh_; }

    // Builds this frame's geometry into the system's buffers; answers the vertex count.
    // Submit does this; it is public for benchmarks.
    int BuildGeometry();
    // Builds, uploads the one dynamic vertex buffer and submits one draw item. Answers
    // false when there is nothing to draw. Call between BeginFrame and EndFrame.
    bool Submit(Renderer& renderer);
    // The live particles as world-space geometry seen from camera (billboards face it),
    // one sub-mesh, vertex colours as drawn. Allocates: not for every frame.
    void BakeMesh(MeshData& out, const Camera& camera = {}) const;

    // The shader of billboard particles in that renderer (registered on first use): warm
    // it up behind a splash frame with Renderer::WarmUpShaders.
    static ShaderHandle BillboardShader(Renderer& renderer);
    // World point ParticleSortMode::ByDistance sorts from (the main camera's position).
    static void SetSortViewpoint(Vector3 worldPosition);
    // Submits every enabled system into renderer (the engine's render phase does this
    // with Renderer::Current() once per frame).
    static void SubmitAll(Renderer& renderer);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct ParticleSystemAccess;
    enum class State : uint8_t { Stopped, Playing, Paused };
    struct StepFrame; // per-step constants

    // Playback.
    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    void PauseSelf();
    void ClearSelf();
    void Restart();
    void FinishStop();
    template <class Fn>
    void ForEachSystem(bool withChildren, Fn&& fn);

    // Simulation (particle_simulate.cpp).
    void EnsureCapacity();
    void MakeStepFrame(StepFrame& f, float dt) const;
    void IntegrateAll(const StepFrame& f);
    void IntegrateOne(int i, const StepFrame& f, float dt);
    void RunEmission(const StepFrame& f, float dt);
    int SpawnOne(const StepFrame& f, float birthTime, float age);
    void EmitBursts(const StepFrame& f, float from, float to, float stepEnd);
    void RunTriggers();
    void RemoveDead();
    void SampleShape(Vector3& position, Vector3& direction);

    // Rendering (particle_render.cpp).
    bool EnsureRenderResources(Renderer& r);
    MaterialHandle EnsureMeshMaterial(Renderer& r);
    void ReleaseRenderResources();
    void EnsureIndexPattern(int perParticleVertices, std::span<const uint32_t> pattern, int particles);
    void SortOrder();
    Matrix4 SimToWorld() const;

    ParticleDesc desc_;
    State state_ = State::Stopped;
    State pausedFrom_ = State::Stopped;
    bool emitting_ = false;
    bool autoPlayPending_ = false;
    bool inTriggerCallback_ = false;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    ParticleRng rng_;

    // Hot per-particle data, each array sized to maxParticles; the first count_ are live.
    int count_ = 0;
    int capacity_ = 0;
    std::vector<Particle> particles_;
    std::vector<Vector4> custom_;
    std::vector<uint32_t> inside_; // bit i: inside trigger volume i of the list
    // Bookkeeping reused every step.
    std::vector<int> burstFired_;
    std::vector<int> entered_;
    std::vector<int> exited_;

    // Rendering buffers and handles in renderer_.
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<int> order_;
    std::vector<float> sortKeys_;
    int patternKey_ = -1;        // which index pattern indices_ holds
    int patternParticles_ = 0;   // particles indices_ covers (grows to the high-water mark)
    int builtVertices_ = 0;
    int builtIndices_ = 0;
    Bounds builtBounds_;
    MeshData mesh_;
    std::vector<Vertex> meshTemplate_; // Mesh mode: the mesh's vertices, normals filled in
    std::vector<Color> meshColors_;
    std::vector<uint32_t> meshIndices_;
    float meshRadius_ = 0.0f;
    int meshVersion_ = 0;
    Renderer* renderer_ = nullptr;
    MeshHandle dynamicMesh_;
    MaterialHandle billboardMaterial_; // owned defaults
    MaterialHandle meshMaterial_;
    MaterialHandle material_;          // given, not owned
    PropertyBlockHandle block_;
    std::string resourceTag_;          // names the owned material, to recognise it
    ParticleBlend appliedBlend_ = ParticleBlend::Alpha;
    int appliedSoftCircle_ = -1;
    int registryIndex_ = -1;
};

} // namespace eng
