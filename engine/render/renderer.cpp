// Renderer: construction, meshes and morphs. Textures, render textures, materials,
// blocks and globals live in renderer_resources.cpp, drawing in renderer_draw.cpp,
// shaders in renderer_shaders.cpp.
#include <algorithm>
#include <cstring>

#include "engine/core/debug.h"
#include "engine/render/detail/renderer_state.h"

namespace eng {

namespace detail {

void WarnInvalid(const char* what) {
    // The count is shared by all callers in the process. Calls 1 to 20 are logged, call 21 logs
    // the notice and later ones are silent, so a stale handle used every frame can't flood the
    // log.
    static int count = 0;
    if (count < 20) Debug::LogWarning(std::string("render: ") + what + " on an invalid handle");
    if (count == 20) Debug::LogWarning("render: further invalid-handle warnings suppressed");
    ++count;
}

size_t BytesPerTexel(TextureFormat f) {
    switch (f) {
    case TextureFormat::RGBA8: return 4;
    case TextureFormat::R8: return 1;
    case TextureFormat::Depth24: return 0;
    }
    return 4;
}

} // namespace detail

using detail::BlockRec;
using detail::BytesPerTexel;
using detail::WarnInvalid;
using detail::MaterialRec;
using detail::MeshRec;
using detail::MorphRec;
using detail::RendererState;
using detail::RenderTextureRec;
using detail::TextureRec;

namespace {

Renderer* gCurrent = nullptr;
// Ids start at 1 and aren't reused, so FromId never mistakes a newer renderer for a destroyed one,
// and 0 matches none.
uint64_t gNextId = 1;
// Non-owning list of the renderers that exist: the constructor adds to it and the destructor
// erases.
std::vector<Renderer*>& LiveRenderers() {
    static std::vector<Renderer*> live;
    return live;
}

// Makes one interleaved vertex per position. Short uv or colour arrays are filled up with
// defaults, but normals are taken only if their count matches exactly; otherwise all of them are
// computed.
void BuildVertices(const MeshData& d, std::vector<Vertex>& out) {
    size_t n = d.positions.size();
    out.resize(n);
    std::vector<Vector3> normals;
    const std::vector<Vector3>* nsrc = &d.normals;
    if (d.normals.size() != n) {
        // Smooth normals from the triangles when the data has none.
        normals.assign(n, Vector3(0.0f));
        for (const auto& sub : d.submeshes)
            for (size_t t = 0; t + 2 < sub.size(); t += 3) {
                uint32_t a = sub[t], b = sub[t + 1], c = sub[t + 2];
                // Skips the same triangles that BuildIndices drops, so positions are never read
                // out of bounds.
                if (a >= n || b >= n || c >= n) continue;
                // Left unnormalised on purpose of the sum: the cross product's length is twice the
                // triangle's area, so larger faces weigh more in a shared vertex's normal.
                Vector3 fn = glm::cross(d.positions[b] - d.positions[a], d.positions[c] - d.positions[a]);
                normals[a] += fn;
                normals[b] += fn;
                normals[c] += fn;
            }
        // The sum is zero for a vertex in no usable triangle, or where faces cancel out.
        // Normalising it would divide by zero, so it points up instead.
        for (auto& v : normals) v = glm::length(v) > 0.0f ? glm::normalize(v) : Vector3(0.0f, 1.0f, 0.0f);
        nsrc = &normals;
    }
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = out[i];
        v.position = d.positions[i];
        v.normal = (*nsrc)[i];
        v.uv = i < d.uvs.size() ? d.uvs[i] : Vector2(0.0f);
        v.color = i < d.colors.size() ? PackColor(d.colors[i]) : 0xffffffffu;
    }
}

// Concatenates sub-meshes, dropping triangles that point past the vertices (corrupt data
// must not reach the device, where it would read out of bounds).
void BuildIndices(const MeshData& d, std::vector<uint32_t>& indices, std::vector<SubMeshInfo>& subs) {
    // UpdateMesh passes in the record's existing sub-mesh list, so the old ranges must go before
    // new ones are added.
    indices.clear();
    subs.clear();
    size_t n = d.positions.size();
    bool dropped = false;
    for (const auto& sub : d.submeshes) {
        SubMeshInfo info;
        info.firstIndex = static_cast<uint32_t>(indices.size());
        // Takes whole triangles only: with 7 indices, t is 0 and then 3, and the seventh index is
        // ignored.
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            if (sub[t] >= n || sub[t + 1] >= n || sub[t + 2] >= n) {
                dropped = true;
                continue;
            }
            indices.insert(indices.end(), {sub[t], sub[t + 1], sub[t + 2]});
        }
        // Counted after dropping, so ranges stay contiguous: sub-meshes of 6 and 3 indices, with
        // one bad triangle in the first, give {0, 3} and {3, 3}.
        info.indexCount = static_cast<uint32_t>(indices.size()) - info.firstIndex;
        // Added even when no triangle is left, so sub-mesh numbers still match those in the mesh
        // data.
        subs.push_back(info);
    }
    if (dropped) Debug::LogError("render: mesh has indices past its vertices; those triangles are dropped");
}

// The CPU half of CreateMesh and UpdateMesh: it refreshes the record and leaves the vertices and
// indices in the two buffers for the caller to upload. It makes no device call itself.
void FillMeshRec(MeshRec& m, const MeshData& data, std::vector<uint32_t>& indices, std::vector<Vertex>& vertices) {
    m.data = data;
    BuildVertices(data, vertices);
    BuildIndices(data, indices, m.subMeshes);
    m.bounds = data.bounds();
    m.vertexCount = vertices.size();
    m.cullable = !data.positions.empty();
    for (const auto& bs : data.blendShapes)
        if (bs.deltaPositions.size() != data.positions.size() ||
            (!bs.deltaNormals.empty() && bs.deltaNormals.size() != data.positions.size()))
            Debug::LogWarning("render: blend shape '" + bs.name + "' does not match the vertex count; ignored");
    // The unblended vertices are kept only for meshes with blend shapes. MeshDeviceFor takes an
    // empty list to mean that there is nothing to morph.
    if (!data.blendShapes.empty()) m.baseVertices = vertices;
    else m.baseVertices.clear();
    // Cleared first so that a mesh updated from skinned to unskinned data doesn't keep its old
    // weights.
    m.skin.clear();
    if (data.skinned()) {
        if (static_cast<int>(data.bindPoses.size()) > kMaxSkinBones)
            Debug::LogWarning("render: skinned mesh has more than " + std::to_string(kMaxSkinBones) +
                              " bones; the extra ones are ignored");
        const uint8_t lastBone = static_cast<uint8_t>(std::min<size_t>(data.bindPoses.size(), kMaxSkinBones) - 1);
        m.skin.resize(data.boneWeights.size());
        for (size_t i = 0; i < m.skin.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                // A bone past the rig would read outside the shader's array: pin it to the last one.
                m.skin[i].bones[k] = std::min(data.boneWeights[i].bones[k], lastBone);
                m.skin[i].weights[k] = data.boneWeights[i].weights[k];
            }
    } else if (!data.boneWeights.empty()) {
        Debug::LogWarning("render: bone weights without bind poses, or not one per vertex; the mesh is not skinned");
    }
}

// An unskinned mesh sends null and a count of zero. UpdateMesh calls this unconditionally, so the
// device also hears when new data has no skin.
void AttachSkin(RenderDevice& device, uint32_t deviceMesh, const MeshRec& m) {
    device.SetMeshSkin(deviceMesh, m.skin.empty() ? nullptr : m.skin.data(), m.skin.size());
}

} // namespace

// ---- construction -------------------------------------------------------------------------

Renderer::Renderer(std::unique_ptr<RenderDevice> device) : s_(std::make_unique<RendererState>()) {
    // With the null device as a stand-by, the other methods can use s_->device without testing it.
    if (!device) device = CreateNullRenderDevice();
    s_->id = gNextId++;
    LiveRenderers().push_back(this);
    // Must be in place before the textures, shaders and mesh below are created, since creating
    // them uses the device.
    s_->device = std::move(device);
    s_->headless = s_->device->kind() == DeviceKind::Null;
    // A scene's draw list grows while a level plays (candies dropped, copies on the rope):
    // room for a full scene from the start keeps those frames from growing it.
    s_->items.reserve(1024);
    s_->visible.reserve(1024);
    detail::PropertyIds& id = s_->ids;
    // Each PropertyToID call takes a lock and hashes a string, so these ids are resolved once and
    // kept.
    id.objectToWorld = PropertyToID("_ObjectToWorld");
    id.worldToObject = PropertyToID("_WorldToObject");
    id.normalMatrix = PropertyToID("_NormalMatrix");
    id.boundsMin = PropertyToID("_ObjectBoundsMin");
    id.boundsMax = PropertyToID("_ObjectBoundsMax");
    id.matrixV = PropertyToID("_MatrixV");
    id.matrixP = PropertyToID("_MatrixP");
    id.matrixVP = PropertyToID("_MatrixVP");
    id.cameraPos = PropertyToID("_WorldSpaceCameraPos");
    id.screenParams = PropertyToID("_ScreenParams");
    id.time = PropertyToID("_Time");
    id.lightDir = PropertyToID("_LightDir");
    id.lightColor = PropertyToID("_LightColor");
    id.ambientColor = PropertyToID("_AmbientColor");
    id.rimColor = PropertyToID("_RimColor");
    id.cameraDepthTexture = PropertyToID("_CameraDepthTexture");
    id.mainTex = PropertyToID("_MainTex");
    id.color = PropertyToID("_Color");
    id.uiProjection = PropertyToID("_UiProjection");
    id.uiScale = PropertyToID("_UiScale");
    id.boneMatrices = PropertyToID("_BoneMatrices");
    id.skinBones = PropertyToID("_SkinBones");
    id.fogColor = PropertyToID("_FogColor");
    id.fogParams = PropertyToID("_FogParams");

    // The descriptor's defaults are 1 by 1 and RGBA8, so the four bytes are the whole picture. The
    // names are those a shader property can give as its textureDefault.
    auto builtin = [&](const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t px[4] = {r, g, b, a};
        TextureDesc d;
        d.name = name;
        d.filter = FilterMode::Point;
        s_->builtinTextures[name] = CreateTexture(d, px);
    };
    builtin("white", 255, 255, 255, 255);
    builtin("black", 0, 0, 0, 255);
    builtin("gray", 128, 128, 128, 255);
    builtin("clear", 0, 0, 0, 0);
    // Under the usual c * 2 - 1 mapping this reads as about (0, 0, 1), a tangent-space normal that
    // leaves the surface flat.
    builtin("normal", 128, 128, 255, 255);
    s_->whiteTexture = s_->builtinTextures["white"];
    s_->blackTexture = s_->builtinTextures["black"];
    {
        // Tiling random texels: bilinear reads give value noise for one texture fetch,
        // far cheaper on a software rasteriser than hashing in the shader.
        constexpr int kNoise = 64;
        std::vector<uint8_t> px(static_cast<size_t>(kNoise * kNoise * 4));
        // A xorshift generator with a fixed seed, so the noise is the same in every run. The seed
        // must not be zero, because xorshift never leaves that state.
        uint32_t state = 0x9E3779B9u;
        for (uint8_t& b : px) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            b = static_cast<uint8_t>(state >> 24);
        }
        TextureDesc d;
        d.width = kNoise;
        d.height = kNoise;
        d.wrap = WrapMode::Repeat;
        d.name = "noise";
        s_->builtinTextures["noise"] = CreateTexture(d, px.data());
    }

    for (const ShaderDesc& d : detail::BuiltinShaderDescs()) CreateShader(d);
    s_->uiShader = FindShader(kShaderUI);
    if (const detail::ShaderRec* ui = s_->shaders.Get(s_->uiShader)) {
        // Most runs of interface quads hold no shadow masked by its panel: their program
        // leaves out that second distance (no name of its own: found through the UI's).
        ShaderDesc unmasked = ui->desc;
        unmasked.name.clear();
        // The #line directive restarts the numbering after the added define, so line numbers in
        // compile messages still fit the original source.
        unmasked.fragmentSource = "#define ENG_UI_UNMASKED 1\n#line 1\n" + unmasked.fragmentSource;
        s_->uiUnmaskedShader = CreateShader(unmasked);
    }
    s_->blitShader = FindShader(kShaderBlit);
    s_->errorShader = FindShader(kShaderError);

    MeshData tri;
    // No normals are given, so BuildVertices computes them: sides (0, 1, 0) and (1, 0, 0) cross to
    // (0, 0, -1), facing a camera that looks along +Z.
    tri.positions = {{0.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}};
    tri.submeshes = {{0, 1, 2}};
    s_->primeMesh = CreateMesh(tri, "prime");

    // Publishes default lighting, fog and time, so these globals hold defined values before a
    // caller sets its own.
    SetLighting(Lighting{});
    SetFog(Fog{});
    SetGlobalVector(id.time, Vector4(0.0f));
    // The first renderer becomes current by itself; a later one does so only through SetCurrent,
    // or if there is no current one when it is built.
    if (!gCurrent) gCurrent = this;
}

Renderer::~Renderer() {
    // Avoids a dangling pointer. No other live renderer takes over, so Current() is null until one
    // is set or constructed.
    if (gCurrent == this) gCurrent = nullptr;
    std::erase(LiveRenderers(), this);
    // The device owns the GPU objects and releases them with itself.
    s_->device.reset();
}

Renderer* Renderer::Current() { return gCurrent; }
uint64_t Renderer::id() const { return s_->id; }

// Lets a holder keep an id in place of a pointer and get null once that renderer is destroyed.
Renderer* Renderer::FromId(uint64_t id) {
    for (Renderer* r : LiveRenderers())
        if (r->s_->id == id) return r;
    return nullptr;
}
void Renderer::SetCurrent(Renderer* renderer) { gCurrent = renderer; }
RenderDevice& Renderer::device() { return *s_->device; }
bool Renderer::headless() const { return s_->headless; }

// ---- meshes ---------------------------------------------------------------------------------

MeshHandle Renderer::CreateMesh(const MeshData& data, std::string_view name) {
    MeshRec m;
    m.name = std::string(name);
    std::vector<uint32_t> indices;
    std::vector<Vertex> vertices;
    FillMeshRec(m, data, indices, vertices);
    // The last argument is false for meshes like this one and true for dynamic and morph meshes,
    // whose vertices are rewritten.
    m.device = s_->device->CreateMesh(vertices.data(), vertices.size(), indices.data(), indices.size(), false);
    // Runs after the device mesh is created, because the skin is attached by its id.
    if (!m.skin.empty()) AttachSkin(*s_->device, m.device, m);
    ++s_->current.meshUploads;
    return s_->meshes.Add(std::move(m));
}

MeshHandle Renderer::CreateDynamicMesh(std::string_view name) {
    MeshRec m;
    m.name = std::string(name);
    m.dynamic = true;
    // There are no bounds to test until UpdateMeshVertices supplies them.
    m.cullable = false;
    // One empty range, so sub-mesh 0 exists from the start: SubMeshCount gives 1 and the triangle
    // count is 0 until the first update.
    m.subMeshes.push_back(SubMeshInfo{});
    m.device = s_->device->CreateMesh(nullptr, 0, nullptr, 0, true);
    return s_->meshes.Add(std::move(m));
}

void Renderer::DestroyMesh(MeshHandle mesh) {
    MeshRec* m = s_->meshes.Get(mesh);
    if (!m) return WarnInvalid("DestroyMesh");
    // Released before the record that holds its id is removed. Morphs and skins made for this mesh
    // keep their own records and need their own destroy calls.
    s_->device->DestroyMesh(m->device);
    s_->meshes.Remove(mesh);
}

void Renderer::UpdateMesh(MeshHandle mesh, const MeshData& data) {
    MeshRec* m = s_->meshes.Get(mesh);
    if (!m) return WarnInvalid("UpdateMesh");
    std::vector<uint32_t> indices;
    std::vector<Vertex> vertices;
    FillMeshRec(*m, data, indices, vertices);
    // From here on the mesh counts as static: UpdateMeshVertices refuses it, while CreateMorph,
    // CreateSkin and GetMeshData accept it.
    m->dynamic = false;
    // Tells the mesh's morphs that their private copies are out of date; MeshDeviceFor compares
    // versions and rebuilds them at their next use.
    ++m->version;
    s_->device->UpdateMesh(m->device, vertices.data(), vertices.size(), indices.data(), indices.size());
    AttachSkin(*s_->device, m->device, *m);
    ++s_->current.meshUploads;
}

// The short path for geometry that changes often: the spans go straight to the device, with no CPU
// copy kept in the record.
void Renderer::UpdateMeshVertices(MeshHandle mesh, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                                  const Bounds& bounds) {
    MeshRec* m = s_->meshes.Get(mesh);
    if (!m) return WarnInvalid("UpdateMeshVertices");
    if (!m->dynamic) {
        Debug::LogError("render: UpdateMeshVertices needs a mesh made by CreateDynamicMesh");
        return;
    }
    // Rounds down to whole triangles: 8 indices give 8 - 2 = 6.
    size_t valid = indices.size() - indices.size() % 3;
    // All indices are checked before anything is changed, so a rejected update leaves the previous
    // geometry and bounds in place.
    for (size_t i = 0; i < valid; ++i)
        if (indices[i] >= vertices.size()) {
            Debug::LogError("render: dynamic mesh index past its vertices; update dropped");
            return;
        }
    s_->device->UpdateMesh(m->device, vertices.data(), vertices.size(), indices.data(), valid);
    m->subMeshes.resize(1);
    m->subMeshes[0] = SubMeshInfo{0, static_cast<uint32_t>(valid)};
    m->vertexCount = vertices.size();
    m->bounds = bounds;
    // Bounds with zero extents mark the mesh as not cullable, for callers that have no useful
    // bounds.
    m->cullable = bounds.extents != Vector3(0.0f);
    ++s_->current.meshUploads;
}

int Renderer::SubMeshCount(MeshHandle mesh) const {
    const MeshRec* m = s_->meshes.Get(mesh);
    return m ? static_cast<int>(m->subMeshes.size()) : 0;
}

Bounds Renderer::MeshBounds(MeshHandle mesh) const {
    const MeshRec* m = s_->meshes.Get(mesh);
    return m ? m->bounds : Bounds{};
}

int64_t Renderer::MeshTriangleCount(MeshHandle mesh) const {
    const MeshRec* m = s_->meshes.Get(mesh);
    if (!m) return 0;
    int64_t n = 0;
    // The division is exact, since both BuildIndices and UpdateMeshVertices store whole triangles
    // only.
    for (const auto& s : m->subMeshes) n += s.indexCount / 3;
    return n;
}

int Renderer::BlendShapeCount(MeshHandle mesh) const {
    const MeshRec* m = s_->meshes.Get(mesh);
    return m ? static_cast<int>(m->data.blendShapes.size()) : 0;
}

int Renderer::BlendShapeIndex(MeshHandle mesh, std::string_view name) const {
    const MeshRec* m = s_->meshes.Get(mesh);
    if (!m) return -1;
    // The first match wins if two shapes share a name. The -1 for no match can be passed on to the
    // weight methods, which ignore it or answer 0.
    for (size_t i = 0; i < m->data.blendShapes.size(); ++i)
        if (m->data.blendShapes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Points into the mesh's record, so don't hold it across an update or destruction of the mesh.
// Dynamic meshes give null because their vertices aren't kept on the CPU.
const MeshData* Renderer::GetMeshData(MeshHandle mesh) const {
    const MeshRec* m = s_->meshes.Get(mesh);
    return m && !m->dynamic ? &m->data : nullptr;
}

// ---- morphs -----------------------------------------------------------------------------------

MorphHandle Renderer::CreateMorph(MeshHandle mesh) {
    MeshRec* m = s_->meshes.Get(mesh);
    if (!m || m->dynamic) {
        WarnInvalid("CreateMorph");
        return {};
    }
    MorphRec r;
    r.mesh = mesh;
    r.meshVersion = 0; // builds its device mesh at first use
    r.weights.assign(m->data.blendShapes.size(), 0.0f);
    return s_->morphs.Add(std::move(r));
}

void Renderer::DestroyMorph(MorphHandle morph) {
    MorphRec* r = s_->morphs.Get(morph);
    if (!r) return WarnInvalid("DestroyMorph");
    // The device mesh is made lazily by MeshDeviceFor, so a morph that was never used has none to
    // release.
    if (r->device) s_->device->DestroyMesh(r->device);
    s_->morphs.Remove(morph);
}

void Renderer::SetBlendShapeWeight(MorphHandle morph, int shape, float weight) {
    MorphRec* r = s_->morphs.Get(morph);
    if (!r) return WarnInvalid("SetBlendShapeWeight");
    if (shape < 0 || shape >= static_cast<int>(r->weights.size())) return;
    float& w = r->weights[static_cast<size_t>(shape)];
    // Only marks the morph; the blending waits for MeshDeviceFor. Setting ten weights before a
    // draw thus costs one blend and one upload, and repeating a value costs none.
    if (w != weight) {
        w = weight;
        r->dirty = true;
    }
}

float Renderer::GetBlendShapeWeight(MorphHandle morph, int shape) const {
    const MorphRec* r = s_->morphs.Get(morph);
    if (!r || shape < 0 || shape >= static_cast<int>(r->weights.size())) return 0.0f;
    return r->weights[static_cast<size_t>(shape)];
}

// ---- skins ------------------------------------------------------------------------------------

SkinHandle Renderer::CreateSkin(MeshHandle mesh) {
    MeshRec* m = s_->meshes.Get(mesh);
    if (!m || m->dynamic) {
        WarnInvalid("CreateSkin");
        return {};
    }
    detail::SkinRec r;
    r.mesh = mesh;
    // The skin starts with identity matrices, which fits its starting bounds, those of the
    // undeformed mesh.
    r.bones.assign(std::min<size_t>(m->data.bindPoses.size(), kMaxSkinBones), Matrix4(1.0f));
    r.bounds = m->bounds;
    return s_->skins.Add(std::move(r));
}

void Renderer::DestroySkin(SkinHandle skin) {
    if (!s_->skins.Remove(skin)) WarnInvalid("DestroySkin");
}

void Renderer::SetBoneMatrices(SkinHandle skin, std::span<const Matrix4> bones) {
    detail::SkinRec* r = s_->skins.Get(skin);
    if (!r) return WarnInvalid("SetBoneMatrices");
    const size_t n = std::min(bones.size(), r->bones.size());
    std::copy_n(bones.begin(), n, r->bones.begin());
    // Bones the caller left out go back to identity instead of keeping an older pose: 15 matrices
    // for a rig of 20 reset bones 15 to 19. Surplus matrices are ignored.
    std::fill(r->bones.begin() + static_cast<std::ptrdiff_t>(n), r->bones.end(), Matrix4(1.0f));
    // Refreshes the bounds on each new pose so that culling follows the animation. If the mesh is
    // gone, the last bounds stay.
    if (const MeshRec* m = s_->meshes.Get(r->mesh)) r->bounds = SkinnedBounds(m->bounds, r->bones);
}

std::span<const Matrix4> Renderer::GetBoneMatrices(SkinHandle skin) const {
    const detail::SkinRec* r = s_->skins.Get(skin);
    return r ? std::span<const Matrix4>(r->bones) : std::span<const Matrix4>{};
}

Bounds Renderer::SkinBounds(SkinHandle skin) const {
    const detail::SkinRec* r = s_->skins.Get(skin);
    return r ? r->bounds : Bounds{};
}

std::span<const Matrix4> RendererState::BonesFor(const MeshRec& mesh, SkinHandle skin) const {
    const detail::SkinRec* r = skins.Get(skin);
    // An empty span means that no pose applies. Comparing record addresses rejects a skin made for
    // another mesh, and one whose own mesh has been destroyed.
    if (!r || mesh.skin.empty() || meshes.Get(r->mesh) != &mesh) return {};
    return r->bones;
}

// Chooses the device mesh for a draw: the shared one, or the morph's private copy, which is built
// at first use and re-blended here only when a weight has changed.
uint32_t RendererState::MeshDeviceFor(MeshRec& mesh, MorphHandle morph) {
    MorphRec* r = morphs.Get(morph);
    if (!r || mesh.baseVertices.empty()) return mesh.device;
    MeshRec* owner = meshes.Get(r->mesh);
    if (owner != &mesh) return mesh.device; // a morph of another mesh: ignore it
    if (r->meshVersion != mesh.version) {
        // New (or replaced) mesh data: a device mesh of our own with the current indices.
        if (r->device) device->DestroyMesh(r->device);
        std::vector<uint32_t> indices;
        std::vector<SubMeshInfo> subs;
        // Rebuilt with the same function as the mesh's own indices, so the same triangles are
        // dropped and the mesh's sub-mesh ranges fit this copy too; subs itself isn't needed.
        BuildIndices(mesh.data, indices, subs);
        r->blended = mesh.baseVertices;
        r->device = device->CreateMesh(r->blended.data(), r->blended.size(), indices.data(), indices.size(), true);
        if (!mesh.skin.empty()) AttachSkin(*device, r->device, mesh);
        // Weights carry over by position when the mesh data is replaced: new shapes start at 0 and
        // surplus weights are cut, so each k below has a shape.
        r->weights.resize(mesh.data.blendShapes.size(), 0.0f);
        r->meshVersion = mesh.version;
        // The new device mesh holds unblended vertices, so the block below must run even if no
        // weight has changed.
        r->dirty = true;
    }
    if (r->dirty) {
        size_t n = mesh.baseVertices.size();
        // Each blend starts again from the base vertices; adding to the last result would pile up
        // the deltas.
        std::copy(mesh.baseVertices.begin(), mesh.baseVertices.end(), r->blended.begin());
        bool normalsChanged = false;
        for (size_t k = 0; k < r->weights.size(); ++k) {
            // Weights are percentages: 50 gives 0.5, so a delta of (0, 2, 0) moves the vertex by
            // (0, 1, 0). They aren't clamped, so 150 overshoots the shape.
            float w = r->weights[k] / 100.0f;
            const BlendShape& bs = mesh.data.blendShapes[k];
            // The size test keeps the loop from reading past the deltas of a shape that doesn't
            // match the mesh.
            if (w == 0.0f || bs.deltaPositions.size() != n) continue;
            for (size_t i = 0; i < n; ++i) r->blended[i].position += bs.deltaPositions[i] * w;
            if (bs.deltaNormals.size() == n) {
                normalsChanged = true;
                for (size_t i = 0; i < n; ++i) r->blended[i].normal += bs.deltaNormals[i] * w;
            }
        }
        // Adding deltas changes the length of normals, so they are brought back to unit length,
        // except for zero ones, which have no direction.
        if (normalsChanged)
            for (auto& v : r->blended)
                if (glm::length(v.normal) > 0.0f) v.normal = glm::normalize(v.normal);
        // Sends no indices, because weights move vertices but leave the triangles as they are.
        device->UpdateMesh(r->device, r->blended.data(), n, nullptr, 0);
        ++current.meshUploads;
        r->dirty = false;
    }
    return r->device;
}

} // namespace eng
