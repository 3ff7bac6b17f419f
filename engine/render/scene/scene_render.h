// Scene components over the renderer: cameras, mesh renderers (with per-renderer property
// blocks and blend shapes), the directional light, virtual cameras with a brain, and the
// render system that turns them into one renderer frame per engine frame.
//
// Index
//   SceneCamera          a camera on an object; SceneCamera::main()
//   MeshRenderer         draws a mesh's sub-meshes with materials; property block per renderer
//   SkinnedMeshRenderer  a mesh renderer with blend-shape weights (0..100) and, for a
//                        skinned mesh, bones (transforms) posing it on the GPU
//   SceneLight           the directional light (direction from the object's forward)
//   VirtualCamera        a pose with a priority and an optional follow target; the brain
//                        blends to the live one
//   CameraBrain          on the main camera: follows the live virtual camera (~0.5 s ease)
//   RenderSettings       each scene's fog and sky; the active scene's are drawn
//   RenderSystem         Install/Uninstall: the frame's BeginFrame → cameras and items →
//                        interface overlay → EndFrame, in the engine's render phases
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace eng {

class SceneCamera : public Behaviour {
public:
    // Projection and clear settings; position and rotation come from the transform.
    Camera settings;

    // The camera tagged "MainCamera", else the first enabled camera; nullptr when none.
    static SceneCamera* main();
    // The render camera at the transform's pose.
    Camera ToRenderCamera() const;
    // Screen pixels (y up) to a world ray, for taps on 3D objects.
    void ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class MeshRenderer : public Behaviour {
public:
    ~MeshRenderer() override;

    MeshHandle mesh;
    // One material per sub-mesh; the last one repeats for extra sub-meshes.
    std::vector<MaterialHandle> materials;
    int sortingOrder = 0;
    // Destroy the mesh with the renderer (meshes built for this object alone).
    bool ownsMesh = false;

    // Per-renderer values: setters are cheap and reach the GPU once per frame.
    PropertyBlockHandle propertyBlock();
    void SetPropertyBlock(const PropertySet& values);
    const PropertySet& GetPropertyBlock();
    // The world-space bounds of the mesh.
    Bounds bounds() const;

    // Engine side: submit this renderer's items.
    virtual void SubmitTo(Renderer& renderer) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // One draw item per sub-mesh, posed by skin when set.
    void SubmitWith(Renderer& renderer, SkinHandle skin) const;
    PropertyBlockHandle block_;
    MorphHandle morph_;
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    ~SkinnedMeshRenderer() override;
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    int BlendShapeIndex(std::string_view name) const;

    // One transform per bind pose of the mesh, in the mesh's bone order. A missing or
    // destroyed bone keeps its bind pose. The pose is read at submission, after the
    // frame's animation and constraints.
    std::vector<Ref<Transform>> bones;

    // The current bone matrices (this object's space), as the GPU gets them.
    void ComputePose(std::vector<Matrix4>& out) const;
    // The current pose on the CPU: blend shapes, then bones, in this object's space
    // (positions and normals; the rest of the mesh copied).
    void BakeMesh(MeshData& out) const;

    void SubmitTo(Renderer& renderer) const override;

private:
    mutable SkinHandle skin_;
    mutable std::vector<Matrix4> pose_; // reused every frame
    mutable std::vector<float> weights_;
};

class SceneLight : public Behaviour {
public:
    Lighting lighting;

protected:
    void LateUpdate() override;
};

class VirtualCamera : public Behaviour {
public:
    int priority() const { return priority_; }
    void SetPriority(int priority);
    float fieldOfView = 42.0f;
    // While set, the camera's object sits at follow's world position + followOffset each
    // LateUpdate (its rotation stays its own); a destroyed target leaves it where it was.
    Ref<Transform> follow;
    Vector3 followOffset{0.0f};

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend class CameraBrain;
    void Follow();
    int priority_ = 0;
    VirtualCameraId id_;
};

class CameraBrain : public Behaviour {
public:
    float defaultBlend = 0.5f;
    static VirtualCameraBrain& Brain();

protected:
    void LateUpdate() override;
};

// The environment of each scene, like an engine's per-scene lighting settings: fog and
// the sky of ClearFlags::Skybox cameras. The render system hands the active scene's to the
// renderer at the start of every frame (a write only when they differ), so a level's fog
// leaves with the level. A scene without settings has no fog and no sky. Entries of
// unloaded scenes are dropped, and RenderSystem's Install and Uninstall drop them all.
class RenderSettings {
public:
    static void SetFog(Scene scene, const Fog& fog);
    static Fog fog(Scene scene);
    // A material for Renderer::SetSky (a shader with @input none), or null for none.
    static void SetSky(Scene scene, MaterialHandle sky);
    static MaterialHandle sky(Scene scene);
    // Hands the active scene's settings to the renderer now (the render system does this
    // every frame).
    static void Apply(Renderer& renderer);
};

class RenderSystem {
public:
    // Hooks the renderer into the engine's frame phases. The renderer must outlive the
    // installation; Uninstall before destroying it.
    static void Install(Renderer* renderer);
    static void Uninstall();
    static Renderer* renderer();
    // The drawable's size in pixels; the platform sets it at start and on resize.
    static void SetScreenSize(int width, int height);
    static Vector2 screenSize();
    // Statistics of the last finished frame.
    static const FrameStats& lastStats();
    // While hidden, no camera or mesh is drawn: an opaque interface covers the screen (the
    // start-up splash), so the 3D scenes cost nothing. Frames still open and close.
    static void SetScenesHidden(bool hidden);
    static bool scenesHidden();
    // Off: no renderer frame opens, so nothing is submitted, built or drawn (a headless run,
    // where nobody would see it); captures show only their camera's clear. On again after
    // Uninstall.
    static void SetDrawing(bool on);
};

} // namespace eng
