// Renderer: construction and resources (meshes, morphs, textures, render textures,
// materials, property blocks, globals). Drawing lives in renderer_draw.cpp, shaders in
// renderer_shaders.cpp.
#include <algorithm>
#include <cstring>

#include "engine/core/debug.h"
#include "engine/render/detail/renderer_state.h"

namespace eng {

using detail::BlockRec;
using detail::MaterialRec;
using detail::MeshRec;
using detail::MorphRec;
using detail::RendererState;
using detail::RenderTextureRec;
using detail::TextureRec;

namespace {

Renderer* gCurrent = nullptr;

// Misuse through stale handles is a programmer error, but one that can fire every frame;
// log the first few and then stay quiet.
void WarnInvalid(const char* what) {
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
                if (a >= n || b >= n || c >= n) continue;
                Vector3 fn = glm::cross(d.positions[b] - d.positions[a], d.positions[c] - d.positions[a]);
                normals[a] += fn;
                normals[b] += fn;
                normals[c] += fn;
            }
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
    indices.clear();
    subs.clear();
    size_t n = d.positions.size();
    bool dropped = false;
    for (const auto& sub : d.submeshes) {
        SubMeshInfo info;
        info.firstIndex = static_cast<uint32_t>(indices.size());
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            if (sub[t] >= n || sub[t + 1] >= n || sub[t + 2] >= n) {
                dropped = true;
                continue;
            }
            indices.insert(indices.end(), {sub[t], sub[t + 1], sub[t + 2]});
        }
        info.indexCount = static_cast<uint32_t>(indices.size()) - info.firstIndex;
        subs.push_back(info);
    }
    if (dropped) Debug::LogError("render: mesh has indices past its vertices; those triangles are dropped");
}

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
    if (!data.blendShapes.empty()) m.baseVertices = vertices;
    else m.baseVertices.clear();
}

} // namespace

// ---- construction -------------------------------------------------------------------------

Renderer::Renderer(std::unique_ptr<RenderDevice> device) : s_(std::make_unique<RendererState>()) {
    if (!device) device = CreateNullRenderDevice();
    s_->device = std::move(device);
    s_->headless = s_->device->kind() == DeviceKind::Null;
    detail::PropertyIds& id = s_->ids;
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
    builtin("normal", 128, 128, 255, 255);
    {
        // Tiling random texels: bilinear reads give value noise for one texture fetch,
        // far cheaper on a software rasteriser than hashing in the shader.
        constexpr int kNoise = 64;
        std::vector<uint8_t> px(static_cast<size_t>(kNoise * kNoise * 4));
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
    s_->blitShader = FindShader(kShaderBlit);
    s_->errorShader = FindShader(kShaderError);

    MeshData tri;
    tri.positions = {{0.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}};
    tri.submeshes = {{0, 1, 2}};
    s_->primeMesh = CreateMesh(tri, "prime");

    SetLighting(Lighting{});
    SetGlobalVector(id.time, Vector4(0.0f));
    if (!gCurrent) gCurrent = this;
}

Renderer::~Renderer() {
    if (gCurrent == this) gCurrent = nullptr;
    // The device owns the GPU objects and releases them with itself.
    s_->device.reset();
}

Renderer* Renderer::Current() { return gCurrent; }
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
    m.device = s_->device->CreateMesh(vertices.data(), vertices.size(), indices.data(), indices.size(), false);
    ++s_->current.meshUploads;
    return s_->meshes.Add(std::move(m));
}

MeshHandle Renderer::CreateDynamicMesh(std::string_view name) {
    MeshRec m;
    m.name = std::string(name);
    m.dynamic = true;
    m.cullable = false;
    m.subMeshes.push_back(SubMeshInfo{});
    m.device = s_->device->CreateMesh(nullptr, 0, nullptr, 0, true);
    return s_->meshes.Add(std::move(m));
}

void Renderer::DestroyMesh(MeshHandle mesh) {
    MeshRec* m = s_->meshes.Get(mesh);
    if (!m) return WarnInvalid("DestroyMesh");
    s_->device->DestroyMesh(m->device);
    s_->meshes.Remove(mesh);
}

void Renderer::UpdateMesh(MeshHandle mesh, const MeshData& data) {
    MeshRec* m = s_->meshes.Get(mesh);
    if (!m) return WarnInvalid("UpdateMesh");
    std::vector<uint32_t> indices;
    std::vector<Vertex> vertices;
    FillMeshRec(*m, data, indices, vertices);
    m->dynamic = false;
    ++m->version;
    s_->device->UpdateMesh(m->device, vertices.data(), vertices.size(), indices.data(), indices.size());
    ++s_->current.meshUploads;
}

void Renderer::UpdateMeshVertices(MeshHandle mesh, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                                  const Bounds& bounds) {
    MeshRec* m = s_->meshes.Get(mesh);
    if (!m) return WarnInvalid("UpdateMeshVertices");
    if (!m->dynamic) {
        Debug::LogError("render: UpdateMeshVertices needs a mesh made by CreateDynamicMesh");
        return;
    }
    size_t valid = indices.size() - indices.size() % 3;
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
    for (size_t i = 0; i < m->data.blendShapes.size(); ++i)
        if (m->data.blendShapes[i].name == name) return static_cast<int>(i);
    return -1;
}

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
    if (r->device) s_->device->DestroyMesh(r->device);
    s_->morphs.Remove(morph);
}

void Renderer::SetBlendShapeWeight(MorphHandle morph, int shape, float weight) {
    MorphRec* r = s_->morphs.Get(morph);
    if (!r) return WarnInvalid("SetBlendShapeWeight");
    if (shape < 0 || shape >= static_cast<int>(r->weights.size())) return;
    float& w = r->weights[static_cast<size_t>(shape)];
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
        BuildIndices(mesh.data, indices, subs);
        r->blended = mesh.baseVertices;
        r->device = device->CreateMesh(r->blended.data(), r->blended.size(), indices.data(), indices.size(), true);
        r->weights.resize(mesh.data.blendShapes.size(), 0.0f);
        r->meshVersion = mesh.version;
        r->dirty = true;
    }
    if (r->dirty) {
        size_t n = mesh.baseVertices.size();
        std::copy(mesh.baseVertices.begin(), mesh.baseVertices.end(), r->blended.begin());
        bool normalsChanged = false;
        for (size_t k = 0; k < r->weights.size(); ++k) {
            float w = r->weights[k] / 100.0f;
            const BlendShape& bs = mesh.data.blendShapes[k];
            if (w == 0.0f || bs.deltaPositions.size() != n) continue;
            for (size_t i = 0; i < n; ++i) r->blended[i].position += bs.deltaPositions[i] * w;
            if (bs.deltaNormals.size() == n) {
                normalsChanged = true;
                for (size_t i = 0; i < n; ++i) r->blended[i].normal += bs.deltaNormals[i] * w;
            }
        }
        if (normalsChanged)
            for (auto& v : r->blended)
                if (glm::length(v.normal) > 0.0f) v.normal = glm::normalize(v.normal);
        device->UpdateMesh(r->device, r->blended.data(), n, nullptr, 0);
        ++current.meshUploads;
        r->dirty = false;
    }
    return r->device;
}

// ---- textures ---------------------------------------------------------------------------------

TextureHandle Renderer::CreateTexture(const TextureDesc& descIn, const void* pixels) {
    TextureDesc desc = descIn;
    desc.width = std::max(1, desc.width);
    desc.height = std::max(1, desc.height);
    TextureRec t;
    t.desc = desc;
    size_t bytes = static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height) * BytesPerTexel(desc.format);
    if (bytes) {
        t.pixels.assign(bytes, 0);
        if (pixels) std::memcpy(t.pixels.data(), pixels, bytes);
    }
    t.device = s_->device->CreateTexture(desc, t.pixels.empty() ? nullptr : t.pixels.data());
    ++s_->current.textureUploads;
    return s_->textures.Add(std::move(t));
}

TextureHandle Renderer::CreateTexture(const Image& image, TextureDesc desc) {
    if (image.empty()) return {};
    desc.width = image.width;
    desc.height = image.height;
    desc.format = TextureFormat::RGBA8;
    return CreateTexture(desc, image.pixels.data());
}

TextureHandle Renderer::LoadTexture(const std::string& path, TextureDesc desc, std::string* error) {
    ImageResult r = LoadImageFile(path);
    if (!r.ok()) {
        if (error) *error = r.error;
        return {};
    }
    if (desc.name.empty()) desc.name = path;
    return CreateTexture(r.image, desc);
}

void Renderer::DestroyTexture(TextureHandle texture) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t) return WarnInvalid("DestroyTexture");
    if (t->attachment) {
        Debug::LogError("render: a render texture's attachment is destroyed with its render texture");
        return;
    }
    s_->device->DestroyTexture(t->device);
    s_->textures.Remove(texture);
}

void Renderer::SetPixel(TextureHandle texture, int x, int y, Color color) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t) return WarnInvalid("SetPixel");
    if (x < 0 || y < 0 || x >= t->desc.width || y >= t->desc.height || t->pixels.empty()) return;
    size_t bpp = BytesPerTexel(t->desc.format);
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(t->desc.width) + static_cast<size_t>(x)) * bpp;
    uint32_t packed = PackColor(color);
    for (size_t i = 0; i < bpp; ++i) t->pixels[at + i] = static_cast<uint8_t>((packed >> (8 * i)) & 0xffu);
}

Color Renderer::GetPixel(TextureHandle texture, int x, int y) const {
    const TextureRec* t = s_->textures.Get(texture);
    if (!t || t->pixels.empty() || x < 0 || y < 0 || x >= t->desc.width || y >= t->desc.height) return Color::Clear();
    size_t bpp = BytesPerTexel(t->desc.format);
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(t->desc.width) + static_cast<size_t>(x)) * bpp;
    if (bpp == 1) return {t->pixels[at] / 255.0f, 0.0f, 0.0f, 1.0f};
    return {t->pixels[at] / 255.0f, t->pixels[at + 1] / 255.0f, t->pixels[at + 2] / 255.0f, t->pixels[at + 3] / 255.0f};
}

void Renderer::SetPixels(TextureHandle texture, const void* pixels) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t) return WarnInvalid("SetPixels");
    if (pixels && !t->pixels.empty()) std::memcpy(t->pixels.data(), pixels, t->pixels.size());
}

void Renderer::ApplyTexture(TextureHandle texture) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t) return WarnInvalid("ApplyTexture");
    if (!t->attachment) t->dirty = true;
}

void Renderer::ResizeTexture(TextureHandle texture, int width, int height, const void* pixels) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t || t->attachment) return WarnInvalid("ResizeTexture");
    t->desc.width = std::max(1, width);
    t->desc.height = std::max(1, height);
    size_t bytes = static_cast<size_t>(t->desc.width) * static_cast<size_t>(t->desc.height) * BytesPerTexel(t->desc.format);
    t->pixels.assign(bytes, 0);
    if (pixels) std::memcpy(t->pixels.data(), pixels, bytes);
    t->dirty = true;
}

const TextureDesc* Renderer::GetTextureDesc(TextureHandle texture) const {
    const TextureRec* t = s_->textures.Get(texture);
    return t ? &t->desc : nullptr;
}

const std::vector<uint8_t>* Renderer::GetTexturePixels(TextureHandle texture) const {
    const TextureRec* t = s_->textures.Get(texture);
    return t ? &t->pixels : nullptr;
}

TextureHandle Renderer::BuiltinTexture(std::string_view name) const {
    auto it = s_->builtinTextures.find(std::string(name));
    return it == s_->builtinTextures.end() ? TextureHandle{} : it->second;
}

// ---- render textures --------------------------------------------------------------------------

RenderTextureHandle Renderer::CreateRenderTexture(const RenderTextureDesc& descIn) {
    RenderTextureDesc desc = descIn;
    desc.width = std::max(1, desc.width);
    desc.height = std::max(1, desc.height);
    if (desc.colorFormat == TextureFormat::Depth24) desc.colorFormat = TextureFormat::RGBA8;
    RenderTextureRec r;
    r.desc = desc;
    TextureRec color;
    color.desc = TextureDesc{desc.width, desc.height, desc.colorFormat, desc.filter, desc.wrap, false, desc.name};
    color.attachment = true;
    color.device = s_->device->CreateTexture(color.desc, nullptr);
    r.color = s_->textures.Add(std::move(color));
    uint32_t depthDevice = 0;
    if (desc.depth) {
        TextureRec depth;
        depth.desc = TextureDesc{desc.width, desc.height, TextureFormat::Depth24, FilterMode::Point, WrapMode::Clamp,
                                 false, desc.name + ".depth"};
        depth.attachment = true;
        depth.device = s_->device->CreateTexture(depth.desc, nullptr);
        depthDevice = depth.device;
        r.depth = s_->textures.Add(std::move(depth));
    }
    r.target = s_->device->CreateRenderTarget(s_->textures.Get(r.color)->device, depthDevice,
                                              RenderTargetInfo{desc.width, desc.height, desc.samples});
    RenderTextureHandle h = s_->renderTextures.Add(std::move(r));
    ClearRenderTexture(h, Color::Clear());
    return h;
}

void RendererState::ReleaseRenderTexture(RenderTextureRec& r) {
    if (boundTarget.IsSet() && renderTextures.Get(boundTarget) == &r) {
        boundTarget = {};
        boundScreen = false;
        boundColorDevice = 0;
    }
    device->DestroyRenderTarget(r.target);
    for (TextureHandle t : {r.color, r.depth}) {
        if (TextureRec* tr = textures.Get(t)) {
            device->DestroyTexture(tr->device);
            textures.Remove(t);
        }
    }
}

void Renderer::DestroyRenderTexture(RenderTextureHandle rt) {
    RenderTextureRec* r = s_->renderTextures.Get(rt);
    if (!r) return WarnInvalid("DestroyRenderTexture");
    s_->ReleaseRenderTexture(*r);
    s_->renderTextures.Remove(rt);
}

TextureHandle Renderer::ColorTexture(RenderTextureHandle rt) const {
    const RenderTextureRec* r = s_->renderTextures.Get(rt);
    return r ? r->color : TextureHandle{};
}

TextureHandle Renderer::DepthTexture(RenderTextureHandle rt) const {
    const RenderTextureRec* r = s_->renderTextures.Get(rt);
    return r ? r->depth : TextureHandle{};
}

const RenderTextureDesc* Renderer::GetRenderTextureDesc(RenderTextureHandle rt) const {
    const RenderTextureRec* r = s_->renderTextures.Get(rt);
    return r ? &r->desc : nullptr;
}

void Renderer::ClearRenderTexture(RenderTextureHandle rt, Color color) {
    RenderTextureRec* r = s_->renderTextures.Get(rt);
    if (!r) return WarnInvalid("ClearRenderTexture");
    s_->BindTarget(rt, nullptr);
    s_->device->Clear(true, r->desc.depth, color, 1.0f);
    s_->EndTarget();
}

RenderTextureHandle Renderer::GetTemporary(int width, int height, bool depth, int samples) {
    RenderTextureHandle found;
    s_->renderTextures.ForEach([&](RenderTextureHandle h, RenderTextureRec& r) {
        if (!found.IsSet() && r.temporary && !r.inUse && r.desc.width == width && r.desc.height == height &&
            r.desc.depth == depth && r.desc.samples == samples)
            found = h;
    });
    if (!found.IsSet()) {
        RenderTextureDesc d;
        d.width = width;
        d.height = height;
        d.depth = depth;
        d.samples = samples;
        d.name = "temporary";
        found = CreateRenderTexture(d);
        s_->renderTextures.Get(found)->temporary = true;
    }
    s_->renderTextures.Get(found)->inUse = true;
    return found;
}

void Renderer::ReleaseTemporary(RenderTextureHandle rt) {
    RenderTextureRec* r = s_->renderTextures.Get(rt);
    if (!r || !r->temporary) return WarnInvalid("ReleaseTemporary");
    r->inUse = false;
    // Keep a few spare targets for the next capture; release the rest.
    int spare = 0;
    s_->renderTextures.ForEach([&](RenderTextureHandle, RenderTextureRec& o) {
        if (o.temporary && !o.inUse) ++spare;
    });
    if (spare > 4) DestroyRenderTexture(rt);
}

// ---- materials ----------------------------------------------------------------------------------

MaterialHandle Renderer::CreateMaterial(ShaderHandle shader, std::string_view name) {
    const detail::ShaderRec* s = s_->shaders.Get(shader);
    if (!s) {
        WarnInvalid("CreateMaterial");
        shader = s_->errorShader;
        s = s_->shaders.Get(shader);
    }
    MaterialRec m;
    m.name = std::string(name);
    m.shader = shader;
    m.state = s->desc.state;
    m.queue = s->desc.renderQueue;
    return s_->materials.Add(std::move(m));
}

MaterialHandle Renderer::CopyMaterial(MaterialHandle source) {
    const MaterialRec* m = s_->materials.Get(source);
    if (!m) {
        WarnInvalid("CopyMaterial");
        return {};
    }
    MaterialRec copy = *m;
    return s_->materials.Add(std::move(copy));
}

void Renderer::DestroyMaterial(MaterialHandle material) {
    if (!s_->materials.Remove(material)) WarnInvalid("DestroyMaterial");
}

void Renderer::SetShader(MaterialHandle material, ShaderHandle shader) {
    MaterialRec* m = s_->materials.Get(material);
    const detail::ShaderRec* s = s_->shaders.Get(shader);
    if (!m || !s) return WarnInvalid("SetShader");
    m->shader = shader;
    m->state = s->desc.state;
    m->queue = s->desc.renderQueue;
}

ShaderHandle Renderer::GetShader(MaterialHandle material) const {
    const MaterialRec* m = s_->materials.Get(material);
    return m ? m->shader : ShaderHandle{};
}

void Renderer::SetRenderQueue(MaterialHandle material, int queue) {
    if (MaterialRec* m = s_->materials.Get(material)) m->queue = queue;
    else WarnInvalid("SetRenderQueue");
}

int Renderer::GetRenderQueue(MaterialHandle material) const {
    const MaterialRec* m = s_->materials.Get(material);
    return m ? m->queue : 0;
}

void Renderer::SetRenderState(MaterialHandle material, const RenderState& state) {
    if (MaterialRec* m = s_->materials.Get(material)) m->state = state;
    else WarnInvalid("SetRenderState");
}

RenderState Renderer::GetRenderState(MaterialHandle material) const {
    const MaterialRec* m = s_->materials.Get(material);
    return m ? m->state : RenderState{};
}

const std::string& Renderer::MaterialName(MaterialHandle material) const {
    static const std::string kEmpty;
    const MaterialRec* m = s_->materials.Get(material);
    return m ? m->name : kEmpty;
}

#define ENG_MATERIAL_SETTER(Name, Type)                                                          \
    void Renderer::Name(MaterialHandle material, int id, Type v) {                               \
        if (MaterialRec* m = s_->materials.Get(material)) m->props.Name(id, v);                  \
        else WarnInvalid(#Name);                                                                  \
    }
ENG_MATERIAL_SETTER(SetFloat, float)
ENG_MATERIAL_SETTER(SetInt, int)
ENG_MATERIAL_SETTER(SetVector, Vector4)
ENG_MATERIAL_SETTER(SetColor, Color)
ENG_MATERIAL_SETTER(SetMatrix, const Matrix4&)
ENG_MATERIAL_SETTER(SetTexture, TextureHandle)
#undef ENG_MATERIAL_SETTER

namespace {
const PropertyValue* MaterialValue(const RendererState& s, MaterialHandle material, int id) {
    const MaterialRec* m = s.materials.Get(material);
    if (!m) return nullptr;
    if (const PropertyValue* v = m->props.Find(id)) return v;
    const detail::ShaderRec* sh = s.shaders.Get(m->shader);
    return sh ? sh->defaults.Find(id) : nullptr;
}
} // namespace

float Renderer::GetFloat(MaterialHandle m, int id) const {
    const PropertyValue* v = MaterialValue(*s_, m, id);
    return v ? v->vector.x : 0.0f;
}

Vector4 Renderer::GetVector(MaterialHandle m, int id) const {
    const PropertyValue* v = MaterialValue(*s_, m, id);
    return v ? v->vector : Vector4(0.0f);
}

Color Renderer::GetColor(MaterialHandle m, int id) const {
    Vector4 v = GetVector(m, id);
    return {v.x, v.y, v.z, v.w};
}

TextureHandle Renderer::GetTexture(MaterialHandle m, int id) const {
    const PropertyValue* v = MaterialValue(*s_, m, id);
    return v && v->type == PropertyType::Texture ? v->texture : TextureHandle{};
}

bool Renderer::HasProperty(MaterialHandle m, int id) const { return MaterialValue(*s_, m, id) != nullptr; }

// ---- property blocks ------------------------------------------------------------------------------

PropertyBlockHandle Renderer::CreatePropertyBlock() { return s_->blocks.Add(BlockRec{}); }

void Renderer::DestroyPropertyBlock(PropertyBlockHandle block) {
    if (!s_->blocks.Remove(block)) WarnInvalid("DestroyPropertyBlock");
}

#define ENG_BLOCK_SETTER(Name, Type)                                                             \
    void Renderer::Name(PropertyBlockHandle block, int id, Type v) {                             \
        if (BlockRec* b = s_->blocks.Get(block)) {                                               \
            b->props.Name(id, v);                                                                 \
            b->dirty = true;                                                                      \
        } else {                                                                                  \
            WarnInvalid(#Name);                                                                   \
        }                                                                                         \
    }
ENG_BLOCK_SETTER(SetFloat, float)
ENG_BLOCK_SETTER(SetInt, int)
ENG_BLOCK_SETTER(SetVector, Vector4)
ENG_BLOCK_SETTER(SetColor, Color)
ENG_BLOCK_SETTER(SetMatrix, const Matrix4&)
ENG_BLOCK_SETTER(SetTexture, TextureHandle)
#undef ENG_BLOCK_SETTER

void Renderer::SetPropertyBlock(PropertyBlockHandle block, const PropertySet& values) {
    BlockRec* b = s_->blocks.Get(block);
    if (!b) return WarnInvalid("SetPropertyBlock");
    b->props = values;
    b->dirty = true;
}

const PropertySet& Renderer::GetPropertyBlock(PropertyBlockHandle block) const {
    static const PropertySet kEmpty;
    const BlockRec* b = s_->blocks.Get(block);
    return b ? b->props : kEmpty;
}

void Renderer::ClearPropertyBlock(PropertyBlockHandle block) {
    BlockRec* b = s_->blocks.Get(block);
    if (!b) return WarnInvalid("ClearPropertyBlock");
    b->props.Clear();
    b->dirty = true;
}

// ---- globals --------------------------------------------------------------------------------------

void Renderer::SetGlobalFloat(int id, float v) { s_->globals.SetFloat(id, v); }
void Renderer::SetGlobalInt(int id, int v) { s_->globals.SetInt(id, v); }
void Renderer::SetGlobalVector(int id, Vector4 v) { s_->globals.SetVector(id, v); }
void Renderer::SetGlobalColor(int id, Color c) { s_->globals.SetColor(id, c); }
void Renderer::SetGlobalMatrix(int id, const Matrix4& v) { s_->globals.SetMatrix(id, v); }
void Renderer::SetGlobalTexture(int id, TextureHandle t) { s_->globals.SetTexture(id, t); }
float Renderer::GetGlobalFloat(int id) const { return s_->globals.GetFloat(id); }
Vector4 Renderer::GetGlobalVector(int id) const { return s_->globals.GetVector(id); }
TextureHandle Renderer::GetGlobalTexture(int id) const { return s_->globals.GetTexture(id); }
const PropertySet& Renderer::globals() const { return s_->globals; }

void Renderer::SetLighting(const Lighting& l) {
    s_->lighting = l;
    Vector3 toLight = glm::length(l.direction) > 0.0f ? -glm::normalize(l.direction) : Vector3(0.0f, 1.0f, 0.0f);
    s_->globals.SetVector(s_->ids.lightDir, Vector4(toLight, 0.0f));
    s_->globals.SetVector(s_->ids.lightColor, Vector4(Vector3(l.color.r, l.color.g, l.color.b) * l.intensity, 1.0f));
    s_->globals.SetColor(s_->ids.ambientColor, l.ambient);
    s_->globals.SetVector(s_->ids.rimColor, Vector4(l.rim.r, l.rim.g, l.rim.b, l.rimStrength));
}

const Lighting& Renderer::lighting() const { return s_->lighting; }

// ---- liveness ---------------------------------------------------------------------------------------

bool Renderer::IsValid(MeshHandle h) const { return s_->meshes.Get(h) != nullptr; }
bool Renderer::IsValid(TextureHandle h) const { return s_->textures.Get(h) != nullptr; }
bool Renderer::IsValid(MaterialHandle h) const { return s_->materials.Get(h) != nullptr; }
bool Renderer::IsValid(ShaderHandle h) const { return s_->shaders.Get(h) != nullptr; }
bool Renderer::IsValid(RenderTextureHandle h) const { return s_->renderTextures.Get(h) != nullptr; }
bool Renderer::IsValid(PropertyBlockHandle h) const { return s_->blocks.Get(h) != nullptr; }
bool Renderer::IsValid(MorphHandle h) const { return s_->morphs.Get(h) != nullptr; }

Renderer::ResourceCounts Renderer::resourceCounts() const {
    ResourceCounts c;
    c.meshes = s_->meshes.count();
    c.textures = s_->textures.count();
    c.materials = s_->materials.count();
    c.shaders = s_->shaders.count();
    c.renderTextures = s_->renderTextures.count();
    c.blocks = s_->blocks.count();
    c.morphs = s_->morphs.count();
    return c;
}

} // namespace eng
