// Particle helpers of the scenes.
//
// Index
//   GoodEffect                 the scene's shared success burst: static Play / Play(time) / Stop
//   ParticleBakeMesh           pins the particles of three systems to vertices of a
//                              skinned mesh's current pose
//   ParticleMoveToDestination  writes a destination into a system's first custom-data
//                              stream every frame (the attraction module steers to it)
//
// All main thread, driven by the engine's lifecycle.
#pragma once

#include <array>
#include <vector>

#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/render/mesh_data.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

// The one success burst of the loaded scenes. The instance registers itself at creation
// and stops its effects; the static operations act on it and do nothing without one.
class GoodEffect : public eng::Behaviour {
public:
    // The particle systems played together (set in the scene).
    std::vector<eng::Ref<eng::ParticleSystem>> _effects;

    // Plays every effect of the instance.
    static void Play();
    // Cancels a pending stop, plays, and stops after time seconds of game time.
    static void Play(float time);
    // Stops every effect: emission stops, live particles finish their lives.
    static void Stop();
    // The registered instance, or nullptr.
    static GoodEffect* _instance() { return instance_.get(); }

    // An object under parent carrying a GoodEffect with one celebration burst
    // (ParticlePresets::CelebrationBurst, sized by scale) at localPosition.
    static GoodEffect* Create(eng::Transform* parent, eng::Vector3 localPosition = eng::Vector3(0.0f), float scale = 1.0f);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void PlayAll();
    void StopAll();
    static inline eng::Ref<GoodEffect> instance_;
};

// Pins particles to a skinned mesh: particle i of the first system to baked vertex 20·i,
// of the second to 25·i, of the third to 30·i (for i below the first system's live count,
// vertices in range only). The pose is baked after every frame's updates, so each frame's
// snap uses the previous frame's pose.
class ParticleBakeMesh : public eng::Behaviour {
public:
    // Exactly three systems; all three must be set for a snap to happen.
    std::array<eng::Ref<eng::ParticleSystem>, 3> parSym;
    // The renderer whose pose the particles follow.
    eng::Ref<eng::SkinnedMeshRenderer> skmr;
    // The last baked pose, in the skinned renderer's local space (positions only).
    eng::MeshData bakedmesh;

    // Bakes the renderer's current pose (its mesh with the blend-shape weights applied)
    // into bakedmesh; leaves it empty without a renderer or a CPU copy of the mesh.
    void BakeTheMesh();
    // Moves the particles onto the baked vertices and writes each system back.
    void SnapParticles();

protected:
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

private:
    // One buffer per system, reserved to its maxParticles: no allocation in a steady frame.
    std::array<std::vector<eng::Particle>, 3> buffers_;
};

// Gives the system's particles a destination: while m_TargetSet is false and the system
// has live particles, every entry of its first custom-data stream becomes
// (destination x, y, z, 0) from _targetDest's world position, at start and every frame.
class ParticleMoveToDestination : public eng::Behaviour {
public:
    // Taken from this object when it starts.
    eng::Ref<eng::ParticleSystem> m_System;
    // Nothing sets it; true stops the updates.
    bool m_TargetSet = false;
    // Where the particles go (set in the scene).
    eng::Ref<eng::Transform> _targetDest;

    void UpdateDestination();

protected:
    void Start() override;
    void Update() override;
};

} // namespace Tessary::HyperCasual::Glacimel
