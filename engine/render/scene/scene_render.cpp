/*
 * Keeps a registry of enabled cameras and mesh renderers and turns it into renderer frames.
 * Components enter the registry in OnEnable and leave it in OnDisable; the PreRender hook opens a
 * frame and submits what is registered, and the EndOfFrame hook closes it and keeps its
 * statistics. Fog and sky are stored per scene, and the active scene's are handed over just before
 * the frame opens. Virtual cameras pass their poses to one shared brain in LateUpdate, and the
 * blended result is written to the transform that the scene camera reads at PreRender.
 */
#include "engine/render/scene/scene_render.h"

#include <algorithm>


namespace eng {

namespace {

struct SceneEnvironment {
    int scene = 0; // Scene::handle()
    Fog fog;
    MaterialHandle sky;
};

// State shared by all components and by both frame hooks. The camera and renderer pointers are not
// owned, so a component must be removed before it dies. A hook id of 0 means nothing is installed.
struct SceneRegistry {
    std::vector<SceneCamera*> cameras;
    std::vector<MeshRenderer*> renderers;
    std::vector<SceneCamera*> sortedCameras; // reused each frame
    Renderer* renderer = nullptr;
    int hooks[2] = {0, 0};
    FrameStats stats;
    int width = 540;
    int height = 960;
    bool scenesHidden = false;
    bool drawing = true;
    std::vector<SceneEnvironment> environments; // a handful: one per loaded scene at most
};

// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialisation.
SceneRegistry& R() {
    static SceneRegistry r;
    return r;
}

// Keeps the order of the remaining entries, which decides ties between cameras. Removing a pointer
// that is not in the list does nothing, and ~MeshRenderer relies on that.
template <class T>
void Remove(std::vector<T*>& v, T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

// May return null when no renderer exists, so callers check the result.
Renderer* Current() { return R().renderer ? R().renderer : Renderer::Current(); }

// Finds or creates the entry for a scene, first dropping those of unloaded scenes. The reference
// points into a vector and the next call may invalidate it, so write through it at once. Callers
// check that the scene is loaded, or the new entry would be dropped by the next call.
SceneEnvironment& EnvironmentOf(Scene scene) {
    auto& list = R().environments;
    std::erase_if(list, [](const SceneEnvironment& e) { return !Scene(e.scene).isLoaded(); });
    for (SceneEnvironment& e : list)
        if (e.scene == scene.handle()) return e;
    list.push_back(SceneEnvironment{.scene = scene.handle()});
    return list.back();
}

// Only looks up, and can still find the entry of a scene that has since been unloaded. That is why
// the getters also test isLoaded.
const SceneEnvironment* FindEnvironment(Scene scene) {
    for (const SceneEnvironment& e : R().environments)
        if (e.scene == scene.handle()) return &e;
    return nullptr;
}

void BeginSceneFrame() {
    Renderer* r = Current();
    if (!r || !R().drawing) return;
    RenderSettings::Apply(*r);
    r->BeginFrame(R().width, R().height, Time::time(), Time::deltaTime());
    // Sorting works on a copy because main() depends on the registry staying in enable order.
    // Depths 1, 0, 1 become 0, 1, 1, and the strict comparison keeps the two equal cameras in
    // their original order.
    auto& cams = R().sortedCameras;
    cams.assign(R().cameras.begin(), R().cameras.end());
    // Equal depths keep enable order; insertion sort allocates nothing (a handful of cameras).
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t j = i; j > 0 && cams[j]->settings.depth < cams[j - 1]->settings.depth; --j) std::swap(cams[j], cams[j - 1]);
    // This comes after BeginFrame on purpose: the frame is open, so other work can still draw into
    // it and EndSceneFrame has something to close.
    if (R().scenesHidden) return; // an opaque interface covers the whole screen
    for (SceneCamera* c : cams)
        if (c->isActiveAndEnabled()) r->AddCamera(c->ToRenderCamera());
    for (MeshRenderer* m : R().renderers)
        if (m->isActiveAndEnabled()) m->SubmitTo(*r);
}

void EndSceneFrame() {
    Renderer* r = Current();
    // With drawing switched off no frame was opened, so there is nothing to end and the previous
    // statistics stay.
    if (!r || !r->inFrame()) return;
    r->EndFrame();
    R().stats = r->stats();
}

} // namespace

// ---------------------------------------------------------------- SceneCamera

SceneCamera* SceneCamera::main() {
    SceneCamera* first = nullptr;
    for (SceneCamera* c : R().cameras) {
        if (!c->isActiveAndEnabled()) continue;
        // The tag wins over enable order: a tagged camera enabled last still beats an untagged one
        // enabled first. Depth plays no part.
        if (c->gameObject()->tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

Camera SceneCamera::ToRenderCamera() const {
    // Works on a copy, so a position or rotation stored in settings is ignored but not
    // overwritten.
    Camera c = settings;
    c.position = transform()->position();
    c.rotation = transform()->rotation();
    return c;
}

void SceneCamera::ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const {
    ToRenderCamera().ScreenPointToRay(screen, RenderSystem::screenSize(), origin, direction);
}

Vector3 SceneCamera::WorldToScreenPoint(Vector3 world) const { return ToRenderCamera().WorldToScreenPoint(world, RenderSystem::screenSize()); }

void SceneCamera::OnEnable() { R().cameras.push_back(this); }
void SceneCamera::OnDisable() { Remove(R().cameras, this); }

// ---------------------------------------------------------------- MeshRenderer

MeshRenderer::~MeshRenderer() {
    // Covers a renderer that is destroyed while still registered; after a normal OnDisable it
    // finds nothing. The block and the morph belong to this component, but the mesh is destroyed
    // only when ownsMesh says so.
    Remove(R().renderers, this);
    if (Renderer* r = Current()) {
        if (block_) r->DestroyPropertyBlock(block_);
        if (morph_) r->DestroyMorph(morph_);
        if (ownsMesh && mesh) r->DestroyMesh(mesh);
    }
}

// Created on first request, so a renderer without values of its own never needs a block. The
// handle stays unset while there is no renderer.
PropertyBlockHandle MeshRenderer::propertyBlock() {
    if (!block_)
        if (Renderer* r = Current()) block_ = r->CreatePropertyBlock();
    return block_;
}

void MeshRenderer::SetPropertyBlock(const PropertySet& values) {
    if (Renderer* r = Current()) r->SetPropertyBlock(propertyBlock(), values);
}

// Reading also creates the block if there is none yet.
const PropertySet& MeshRenderer::GetPropertyBlock() {
    static const PropertySet kEmpty{};
    Renderer* r = Current();
    return r ? r->GetPropertyBlock(propertyBlock()) : kEmpty;
}

// Transforms the eight corners of the local box and encloses them. The bits of i pick the signs: i
// = 5 gives +x, -y, +z. A cube with extents of 1 turned 45 degrees about y gets extents of about
// 1.41 in x and z, so the box can be larger than the mesh itself.
Bounds MeshRenderer::bounds() const {
    Renderer* r = Current();
    Bounds local = r ? r->MeshBounds(mesh) : Bounds{};
    const Matrix4& m = transform()->localToWorldMatrix();
    Bounds out;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner = local.center + local.extents * Vector3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        Vector3 w = Vector3(m * Vector4(corner, 1.0f));
        // The first corner starts the box; encapsulating into a default one could pull in a point
        // the mesh does not reach.
        if (first) {
            out.SetMinMax(w, w);
            first = false;
        } else {
            out.Encapsulate(w);
        }
    }
    return out;
}

void MeshRenderer::SubmitTo(Renderer& renderer) const { SubmitWith(renderer, {}); }

void MeshRenderer::SubmitWith(Renderer& renderer, SkinHandle skin) const {
    // The material check also protects the index below, which would become -1 for an empty list.
    if (!mesh || materials.empty()) return;
    const int subMeshes = renderer.SubMeshCount(mesh);
    DrawItem item;
    item.mesh = mesh;
    item.block = block_;
    item.morph = morph_;
    item.skin = skin;
    item.world = transform()->localToWorldMatrix();
    item.layer = gameObject()->layer;
    item.sortingOrder = sortingOrder;
    for (int s = 0; s < subMeshes; ++s) {
        item.subMesh = s;
        // Three sub-meshes with two materials use materials 0, 1 and 1. A null material skips just
        // its own sub-mesh.
        item.material = materials[static_cast<size_t>(std::min<int>(s, static_cast<int>(materials.size()) - 1))];
        if (item.material) renderer.Submit(item);
    }
}

void MeshRenderer::OnEnable() { R().renderers.push_back(this); }
void MeshRenderer::OnDisable() { Remove(R().renderers, this); }

// Runs before the base destructor, so the skin is released before a mesh this renderer owns.
SkinnedMeshRenderer::~SkinnedMeshRenderer() {
    if (Renderer* r = Current())
        if (skin_ && r->IsValid(skin_)) r->DestroySkin(skin_);
}

// Leaves out empty when there is no renderer or the mesh is not skinned. Otherwise out holds one
// matrix per bind pose, up to kMaxSkinBones, whatever the length of bones: three bind poses with
// two bones give an identity matrix in third place.
void SkinnedMeshRenderer::ComputePose(std::vector<Matrix4>& out) const {
    Renderer* r = Current();
    const MeshData* data = r && mesh ? r->GetMeshData(mesh) : nullptr;
    if (!data || !data->skinned()) {
        out.clear();
        return;
    }
    const size_t n = std::min<size_t>(data->bindPoses.size(), kMaxSkinBones);
    out.resize(n);
    const Matrix4& toLocal = transform()->worldToLocalMatrix();
    for (size_t i = 0; i < n; ++i) {
        const Transform* bone = i < bones.size() ? bones[i].get() : nullptr;
        // A missing bone stays at its bind pose: its matrix undoes the bind pose exactly.
        out[i] = bone ? BoneMatrix(toLocal, bone->localToWorldMatrix(), data->bindPoses[i]) : Matrix4(1.0f);
    }
}

void SkinnedMeshRenderer::BakeMesh(MeshData& out) const {
    Renderer* r = Current();
    const MeshData* data = r && mesh ? r->GetMeshData(mesh) : nullptr;
    if (!data) {
        out = MeshData{};
        return;
    }
    // Sized by the mesh, not by the morph, so without a morph every shape gets weight 0.
    weights_.resize(data->blendShapes.size());
    for (size_t s = 0; s < weights_.size(); ++s) weights_[s] = GetBlendShapeWeight(static_cast<int>(s));
    ComputePose(pose_);
    out.uvs = data->uvs;
    out.colors = data->colors;
    out.submeshes = data->submeshes;
    SkinMesh(*data, pose_, weights_, out.positions, &out.normals);
}

void SkinnedMeshRenderer::SubmitTo(Renderer& renderer) const {
    if (!mesh || materials.empty()) return;
    const MeshData* data = renderer.GetMeshData(mesh);
    if (data && data->skinned()) {
        // A handle the renderer no longer knows is dropped, and the next line makes a new skin.
        // The members are mutable because submission is const.
        if (skin_ && !renderer.IsValid(skin_)) skin_ = {};
        if (!skin_) skin_ = renderer.CreateSkin(mesh);
        ComputePose(pose_);
        renderer.SetBoneMatrices(skin_, pose_);
    }
    SubmitWith(renderer, skin_);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    Renderer* r = Current();
    if (!r || !mesh) return;
    // The morph appears with the first weight that is set; until then GetBlendShapeWeight answers
    // 0.
    if (!morph_) morph_ = r->CreateMorph(mesh);
    r->SetBlendShapeWeight(morph_, index, weight);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    Renderer* r = Current();
    return (r && morph_) ? r->GetBlendShapeWeight(morph_, index) : 0.0f;
}

int SkinnedMeshRenderer::BlendShapeIndex(std::string_view name) const {
    Renderer* r = Current();
    return (r && mesh) ? r->BlendShapeIndex(mesh, name) : -1;
}

// ---------------------------------------------------------------- light and cameras

void SceneLight::LateUpdate() {
    Renderer* r = Current();
    if (!r) return;
    // The copy keeps the component's own direction field unchanged.
    Lighting l = lighting;
    l.direction = transform()->forward();
    r->SetLighting(l);
}

// One brain serves every virtual camera. Each enabled CameraBrain advances it by a full deltaTime,
// so two of them would run blends at double speed.
VirtualCameraBrain& CameraBrain::Brain() {
    static VirtualCameraBrain brain;
    return brain;
}

void VirtualCamera::SetPriority(int priority) {
    // Stored even while disabled, because OnEnable passes it to Create.
    priority_ = priority;
    if (id_.IsSet()) CameraBrain::Brain().SetPriority(id_, priority);
}

void VirtualCamera::Follow() {
    if (follow) transform()->SetPosition(follow->position() + followOffset);
}

void VirtualCamera::OnEnable() {
    // Moves to the target first, so the camera registers where it belongs and does not jump at its
    // first LateUpdate.
    Follow();
    CameraPose pose{transform()->position(), transform()->rotation(), fieldOfView};
    id_ = CameraBrain::Brain().Create(pose, priority_);
}

void VirtualCamera::OnDisable() {
    CameraBrain::Brain().Destroy(id_);
    // Clearing the id stops SetPriority from using a destroyed camera.
    id_ = {};
}

// If the CameraBrain's LateUpdate runs before this one, it sees the new pose one frame later.
void VirtualCamera::LateUpdate() {
    Follow();
    if (id_.IsSet()) CameraBrain::Brain().SetPose(id_, {transform()->position(), transform()->rotation(), fieldOfView});
}

void CameraBrain::LateUpdate() {
    // Copied before Update so a changed blend time already applies to this frame.
    Brain().defaultBlend = defaultBlend;
    const CameraPose& pose = Brain().Update(Time::deltaTime());
    transform()->SetPositionAndRotation(pose.position, pose.rotation);
    if (auto* cam = GetComponent<SceneCamera>()) cam->settings.fieldOfView = pose.fieldOfView;
}

// ---------------------------------------------------------------- RenderSettings

void RenderSettings::SetFog(Scene scene, const Fog& fog) {
    if (scene.isLoaded()) EnvironmentOf(scene).fog = fog;
}

Fog RenderSettings::fog(Scene scene) {
    const SceneEnvironment* e = FindEnvironment(scene);
    return e && scene.isLoaded() ? e->fog : Fog{};
}

void RenderSettings::SetSky(Scene scene, MaterialHandle sky) {
    if (scene.isLoaded()) EnvironmentOf(scene).sky = sky;
}

MaterialHandle RenderSettings::sky(Scene scene) {
    const SceneEnvironment* e = FindEnvironment(scene);
    return e && scene.isLoaded() ? e->sky : MaterialHandle{};
}

void RenderSettings::Apply(Renderer& renderer) {
    const Scene active = SceneManager::GetActiveScene();
    const Fog fog = RenderSettings::fog(active);
    MaterialHandle sky = RenderSettings::sky(active);
    // Only the local copy is cleared; the scene's entry keeps the old handle.
    if (sky && !renderer.IsValid(sky)) sky = {}; // destroyed since: no sky rather than an error a frame
    if (!(renderer.fog() == fog)) renderer.SetFog(fog);
    if (!(renderer.sky() == sky)) renderer.SetSky(sky);
}

// ---------------------------------------------------------------- RenderSystem

void RenderSystem::Install(Renderer* renderer) {
    // Removes earlier hooks first, or a second Install would run the frame functions twice per
    // frame.
    Uninstall();
    // Scene handles start over with a new engine run: settings never outlive an install.
    R().environments.clear();
    R().renderer = renderer;
    R().hooks[0] = Engine::AddPhaseHook(FramePhase::PreRender, BeginSceneFrame);
    R().hooks[1] = Engine::AddPhaseHook(FramePhase::EndOfFrame, EndSceneFrame);
}

void RenderSystem::SetScenesHidden(bool hidden) { R().scenesHidden = hidden; }
void RenderSystem::SetDrawing(bool on) { R().drawing = on; }
bool RenderSystem::scenesHidden() { return R().scenesHidden; }

// Safe to repeat, since the ids are zeroed. If the engine has already shut down, the hooks are
// forgotten without calling it. Enabled cameras and renderers stay registered and are drawn again
// after the next Install, and the screen size is kept too.
void RenderSystem::Uninstall() {
    if (R().hooks[0]) {
        if (Engine::initialized()) {
            Engine::RemovePhaseHook(R().hooks[0]);
            Engine::RemovePhaseHook(R().hooks[1]);
        }
        R().hooks[0] = R().hooks[1] = 0;
    }
    R().renderer = nullptr;
    R().scenesHidden = false;
    R().drawing = true;
    R().environments.clear();
}

Renderer* RenderSystem::renderer() { return Current(); }
// A size of 0, as a minimised window may report, becomes 1, so zero never reaches BeginFrame or
// the screen conversions.
void RenderSystem::SetScreenSize(int width, int height) {
    R().width = std::max(1, width);
    R().height = std::max(1, height);
}
Vector2 RenderSystem::screenSize() { return {static_cast<float>(R().width), static_cast<float>(R().height)}; }
const FrameStats& RenderSystem::lastStats() { return R().stats; }

} // namespace eng
