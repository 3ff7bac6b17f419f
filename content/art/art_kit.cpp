/*
 * Builds the materials, meshes and transforms that art code shares, and spreads CPU painting over
 * threads. Material, ShaderMaterial and CachedMesh look a name up in one cache tied to the current
 * renderer, create the resource on a miss and keep its handle; without a renderer they return an
 * empty handle. Toon, Unlit and Soft are settings on top of Material. Assembly collects parts and
 * merges them in Build, while BlobShadowMesh and GradientQuad fill their vertex arrays directly.
 * The cache has no lock, so lookups belong on one thread, not inside a paint callback.
 */
#include "content/art/art_kit.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>
#include <map>

namespace Tessary::Content::Art {

namespace {

// The transparent comparison std::less<> lets a material be found by string_view; a std::string is
// built only when a new entry is stored.
struct Cache {
    eng::Renderer* renderer = nullptr;
    std::map<std::string, eng::MaterialHandle, std::less<>> materials;
    std::map<std::string, eng::MeshHandle, std::less<>> meshes;
};

// The cache of the current renderer; emptied when the renderer changes.
Cache& CacheFor(eng::Renderer* r) {
    static Cache cache;
    if (cache.renderer != r) {
        cache = Cache{};
        cache.renderer = r;
    }
    return cache;
}

// The name alone is the key. Colour, shader and setup count only when the material is created, so
// a second call with the same name and another colour gets the first material unchanged.
eng::MaterialHandle Material(std::string_view name, std::string_view shader, eng::Color color,
                             const std::function<void(eng::Renderer&, eng::MaterialHandle)>& setup) {
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!r) return {};
    Cache& cache = CacheFor(r);
    // A stored handle that the renderer no longer accepts counts as a miss; the assignment below
    // then replaces the stale entry, which an insert would leave in place.
    if (auto it = cache.materials.find(name); it != cache.materials.end() && r->IsValid(it->second)) return it->second;
    eng::MaterialHandle m = r->CreateMaterial(r->FindShader(shader), name);
    r->SetColor(m, eng::PropertyToID("_Color"), color);
    if (setup) setup(*r, m);
    cache.materials[std::string(name)] = m;
    return m;
}

} // namespace

// The target colour takes the alpha of c, so only the colour moves and a half-clear tint stays
// half clear.
eng::Color Lighter(eng::Color c, float t) { return eng::Color::Lerp(c, eng::Color(1.0f, 1.0f, 1.0f, c.a), t); }
eng::Color Darker(eng::Color c, float t) { return eng::Color::Lerp(c, Palette::Ink.WithAlpha(c.a), t); }

eng::MaterialHandle Toon(std::string_view name, eng::Color color, float glossiness) {
    return Material(name, eng::kShaderToon, color, [glossiness](eng::Renderer& r, eng::MaterialHandle m) {
        r.SetFloat(m, eng::PropertyToID("_Glossiness"), glossiness);
    });
}

// Works like Material and shares its names, but sets no _Color: a shader with other properties
// gets them all from setup.
eng::MaterialHandle ShaderMaterial(std::string_view name, std::string_view shader,
                                   const std::function<void(eng::Renderer&, eng::MaterialHandle)>& setup) {
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!r) return {};
    Cache& cache = CacheFor(r);
    if (auto it = cache.materials.find(name); it != cache.materials.end() && r->IsValid(it->second)) return it->second;
    eng::MaterialHandle m = r->CreateMaterial(r->FindShader(shader), name);
    if (setup) setup(*r, m);
    cache.materials[std::string(name)] = m;
    return m;
}

eng::MaterialHandle Unlit(std::string_view name, eng::Color color) { return Material(name, eng::kShaderUnlit, color, {}); }

eng::MaterialHandle Soft(std::string_view name, eng::Color color) {
    return Material(name, eng::kShaderUnlit, color, [](eng::Renderer& r, eng::MaterialHandle m) {
        eng::RenderState state;
        state.blend = eng::BlendMode::Alpha;
        // Without depth writes a nearly clear texel cannot hide what is drawn behind it later. The
        // transparent queue below places these surfaces after the opaque ones.
        state.zWrite = false;
        state.cull = eng::CullMode::Off;
        r.SetRenderState(m, state);
        r.SetRenderQueue(m, eng::kQueueTransparent);
    });
}

// build runs only on a miss, so two different shapes must not share a key: the second would get
// the first one's mesh.
eng::MeshHandle CachedMesh(const std::string& key, const std::function<eng::MeshData()>& build) {
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!r) return {};
    Cache& cache = CacheFor(r);
    if (auto it = cache.meshes.find(key); it != cache.meshes.end() && r->IsValid(it->second)) return it->second;
    eng::MeshHandle mesh = r->CreateMesh(build(), key);
    cache.meshes[key] = mesh;
    return mesh;
}

// d holds yaw in x, pitch in y and roll in z. The rightmost factor acts on a vector first, so roll
// turns the object about its own Z before pitch and yaw tilt it.
eng::Quaternion YawPitchRoll(eng::Vector3 d) {
    return glm::angleAxis(glm::radians(d.x), eng::Vector3(0.0f, 1.0f, 0.0f)) *
           glm::angleAxis(glm::radians(d.y), eng::Vector3(1.0f, 0.0f, 0.0f)) *
           glm::angleAxis(glm::radians(d.z), eng::Vector3(0.0f, 0.0f, 1.0f));
}

eng::Matrix4 TRS(eng::Vector3 position, eng::Vector3 yawPitchRoll, eng::Vector3 scale) {
    return glm::translate(eng::Matrix4(1.0f), position) * glm::mat4_cast(YawPitchRoll(yawPitchRoll)) *
           glm::scale(eng::Matrix4(1.0f), scale);
}

Assembly& Assembly::Add(eng::MeshData mesh, const eng::Matrix4& transform, eng::Color tint) {
    // The part keeps a pointer into meshes_. A deque does not move its elements on push_back, so
    // earlier pointers stay valid; a vector would break them when it grows.
    meshes_.push_back(std::move(mesh));
    parts_.push_back({.mesh = &meshes_.back(), .transform = transform, .tinted = true, .tint = tint});
    return *this;
}

Assembly& Assembly::AddColored(eng::MeshData mesh, const eng::Matrix4& transform) {
    meshes_.push_back(std::move(mesh));
    parts_.push_back({.mesh = &meshes_.back(), .transform = transform});
    return *this;
}

eng::MeshData Assembly::Build() const { return eng::meshgen::Merge(parts_); }

eng::GameObject* Node(std::string name, eng::Transform* parent, eng::Vector3 position, eng::Vector3 yawPitchRoll,
                      eng::Vector3 scale) {
    eng::GameObject* go = eng::GameObject::Create(std::move(name), parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalRotation(YawPitchRoll(yawPitchRoll));
    go->transform()->SetLocalScale(scale);
    return go;
}

eng::MeshRenderer* MeshNode(std::string name, eng::Transform* parent, eng::MeshHandle mesh, eng::MaterialHandle material,
                            eng::Vector3 position, eng::Vector3 yawPitchRoll, eng::Vector3 scale) {
    eng::GameObject* go = Node(std::move(name), parent, position, yawPitchRoll, scale);
    auto* mr = go->AddComponent<eng::MeshRenderer>();
    mr->mesh = mesh;
    mr->materials = {material};
    return mr;
}

eng::MeshData BlobShadowMesh() {
    constexpr int kSegments = 24;
    eng::MeshData m;
    // Vertex 0 is the centre, 1 to 24 the inner ring and 25 to 48 the outer ring. The index loop
    // below relies on this order.
    m.positions.push_back({0.0f, 0.0f, 0.0f});
    m.normals.push_back({0.0f, 1.0f, 0.0f});
    m.uvs.push_back({0.5f, 0.5f});
    m.colors.push_back(Palette::Ink.WithAlpha(0.22f));
    // An inner ring keeps the middle dark, so the fade reads as a soft edge.
    for (int ring = 0; ring < 2; ++ring) {
        const float radius = ring == 0 ? 0.55f : 1.0f;
        for (int i = 0; i < kSegments; ++i) {
            const float a = static_cast<float>(i) / kSegments * 6.2831853f;
            m.positions.push_back({std::cos(a) * radius, 0.0f, std::sin(a) * radius});
            m.normals.push_back({0.0f, 1.0f, 0.0f});
            m.uvs.push_back({0.5f + 0.5f * std::cos(a) * radius, 0.5f + 0.5f * std::sin(a) * radius});
            m.colors.push_back(Palette::Ink.WithAlpha(ring == 0 ? 0.16f : 0.0f));
        }
    }
    std::vector<uint32_t> idx;
    for (uint32_t i = 0; i < kSegments; ++i) {
        // The modulo closes the ring: for i = 23, a is 24 and b wraps to 1. Adding kSegments gives
        // the matching outer vertices, here 48 and 25.
        const uint32_t a = 1 + i, b = 1 + (i + 1) % kSegments;
        idx.insert(idx.end(), {0u, b, a});
        const uint32_t oa = a + kSegments, ob = b + kSegments;
        idx.insert(idx.end(), {a, b, ob, a, ob, oa});
    }
    m.submeshes.push_back(std::move(idx));
    return m;
}

eng::MeshData GradientQuad(float width, float height, eng::Color bottom, eng::Color top, int rows) {
    // At least one row, since v divides by rows and a quad needs two lines of vertices.
    rows = std::max(1, rows);
    eng::MeshData m;
    for (int y = 0; y <= rows; ++y) {
        const float v = static_cast<float>(y) / rows;
        for (int x = 0; x <= 1; ++x) {
            m.positions.push_back({(static_cast<float>(x) - 0.5f) * width, v * height, 0.0f});
            m.normals.push_back({0.0f, 0.0f, -1.0f});
            m.uvs.push_back({static_cast<float>(x), v});
            // Eased so the horizon tint stays low, the way a sky reads.
            m.colors.push_back(eng::Color::Lerp(bottom, top, std::sqrt(v)));
        }
    }
    std::vector<uint32_t> idx;
    for (uint32_t y = 0; y < static_cast<uint32_t>(rows); ++y) {
        // Two vertices per line, left then right: row 1 uses 2 and 3 below, 4 and 5 above.
        const uint32_t bl = y * 2, br = bl + 1, tl = bl + 2, tr = bl + 3;
        idx.insert(idx.end(), {bl, tl, br, br, tl, tr});
    }
    m.submeshes.push_back(std::move(idx));
    return m;
}

void PaintInParallel(size_t count, const std::function<void(size_t)>& paint) {
    // hardware_concurrency may return 0 when it does not know, which the clamp lifts to 1. There
    // are never more workers than items.
    const size_t workers = std::min<size_t>(count, std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    auto from = [&paint, count, workers](size_t first) {
        // Workers take interleaved indices: with 10 items and 4 workers, the first paints 0, 4 and
        // 8, the second 1, 5 and 9. Neighbours of similar cost are thus spread out.
        for (size_t i = first; i < count; i += workers) paint(i);
    };
    std::vector<std::future<void>> helpers;
    // The explicit async policy forces real threads; the default could defer the work until get.
    // Index 0 is left to the calling thread.
    for (size_t w = 1; w < workers; ++w) helpers.push_back(std::async(std::launch::async, from, w));
    if (count > 0) from(0);
    // get waits and rethrows an exception from a helper. If from(0) throws first, the futures
    // still wait in their destructors, so paint outlives its users.
    for (auto& h : helpers) h.get();
}

} // namespace Tessary::Content::Art
