// ParticleSystem: geometry for the one batched draw per system, the billboard shader,
// the default materials, and baking into a MeshData.
//
// Billboards are expanded on the GPU so one vertex buffer serves every camera: each
// particle writes four vertices carrying its centre, and the vertex shader places the
// corners. Meshes are copied per particle on the CPU.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/transform.h"
#include "engine/particles/detail/particle_registry.h"
#include "engine/particles/particle_system.h"

namespace eng {

namespace {

// Turns a system's live particles into one draw item, and on request into a standalone world-space
// mesh. Submit is the per-frame path: it secures GPU resources that belong to the renderer at
// hand, has BuildGeometry fill the vertices and bounds over an index pattern kept between frames,
// uploads the used part and submits it with a material. Buffers, handles and the last applied
// material values stay in the system, so each step relies on the one before. BakeMesh places
// billboard corners on the CPU by the same rules as the vertex shader, so a change to either
// belongs in both.
constexpr std::string_view kBillboardShaderName = "ParticlesBillboard";

// The billboard vertex layout (also written by BuildGeometry):
//   a_position  the particle's centre, simulation space
//   a_uv        (±half width, ±mode): the signs pick the corner, |uv.y| the mode
//               (1 billboard, 2 stretched, 3 horizontal, 4 vertical)
//   a_normal    (cos, sin) of the rotation; stretched: the half-length axis
//   a_color     the particle's colour
const char* kBillboardVertex = R"(
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec2 corner = vec2(a_uv.x < 0.0 ? -1.0 : 1.0, a_uv.y < 0.0 ? -1.0 : 1.0);
    float halfSize = abs(a_uv.x);
    float mode = abs(a_uv.y);
    vec3 centre = ObjectToWorldPos(a_position);
    vec3 camRight = vec3(_MatrixV[0][0], _MatrixV[1][0], _MatrixV[2][0]);
    vec3 camUp = vec3(_MatrixV[0][1], _MatrixV[1][1], _MatrixV[2][1]);
    vec3 camFwd = vec3(_MatrixV[0][2], _MatrixV[1][2], _MatrixV[2][2]);
    vec3 offset;
    if (mode > 1.5 && mode < 2.5) {
        vec3 axis = ObjectToWorldDir(a_normal);
        vec3 side = cross(axis, _WorldSpaceCameraPos.xyz - centre);
        float len = length(side);
        side = len > 1e-6 ? side / len : camRight;
        offset = axis * corner.y + side * (halfSize * corner.x);
    } else {
        vec2 cs = a_normal.xy;
        vec2 q = vec2(corner.x * cs.x - corner.y * cs.y, corner.x * cs.y + corner.y * cs.x) * halfSize;
        vec3 right = camRight;
        vec3 up = camUp;
        if (mode > 2.5 && mode < 3.5) {
            right = vec3(1.0, 0.0, 0.0);
            up = vec3(0.0, 0.0, 1.0);
        } else if (mode > 3.5) {
            vec3 level = vec3(camRight.x, 0.0, camRight.z);
            float l = length(level);
            right = l > 1e-6 ? level / l : vec3(1.0, 0.0, 0.0);
            up = vec3(0.0, 1.0, 0.0);
        }
        offset = right * q.x + up * q.y;
    }
    vec3 wp = centre + offset;
    v_worldPos = wp;
    v_normal = -camFwd;
    v_uv = corner * 0.5 + 0.5;
    v_color = a_color;
    gl_Position = WorldToClip(wp);
}
)";

const char* kBillboardFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _SoftCircle;
void main() {
    vec4 tex = texture(_MainTex, v_uv);
    if (_SoftCircle > 0.5) {
        float r = length(v_uv * 2.0 - 1.0);
        tex = vec4(1.0, 1.0, 1.0, 1.0 - smoothstep(0.45, 1.0, r));
    }
    vec4 c = _Color * tex * v_color;
    fragColor = c;
}
)";

int SoftCircleId() {
    static const int id = PropertyToID("_SoftCircle");
    return id;
}

// The vertex shader tells the modes apart by half-way thresholds (1.5, 2.5, 3.5), so these codes
// must stay in step with it. None may be 0, because the sign of the same number carries the
// corner. Mesh particles take their uv from the template and never use the code.
float ModeCode(ParticleRenderMode mode) {
    switch (mode) {
    case ParticleRenderMode::Billboard: return 1.0f;
    case ParticleRenderMode::StretchedBillboard: return 2.0f;
    case ParticleRenderMode::HorizontalBillboard: return 3.0f;
    case ParticleRenderMode::VerticalBillboard: return 4.0f;
    case ParticleRenderMode::Mesh: return 1.0f;
    }
    return 1.0f;
}

// Corners run bottom left, bottom right, top right, top left. The index pattern below builds
// triangles 0-1-2 and 0-2-3 on that order, so the three arrays only make sense together.
constexpr float kCornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
constexpr float kCornerY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
constexpr uint32_t kQuadPattern[6] = {0, 1, 2, 0, 2, 3};

// A stable tumble axis per particle, from its seed.
Vector3 SeedAxis(uint32_t seed) {
    // The low 16 bits choose the height z and the high 16 the angle around it; a uniform height
    // and angle spread the axes evenly over the sphere. Seed 0x0000FFFF gives u = 1, z = 1, r = 0,
    // so the axis is (0, 0, 1).
    float u = static_cast<float>(seed & 0xffffu) * (1.0f / 65535.0f);
    float v = static_cast<float>(seed >> 16) * (1.0f / 65535.0f);
    float z = u * 2.0f - 1.0f;
    // Rounding can push z a hair past 1, and the clamp keeps the square root from turning that
    // into NaN.
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    float phi = v * 2.0f * kPi;
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// PackColor's layout, inlined for the per-vertex loops.
inline uint32_t Pack(Color c) {
    // Clamps before scaling, so a channel above 1 saturates instead of spilling into its
    // neighbour's byte; adding 0.5 rounds to nearest. A value of 0.5 gives 127.5 + 0.5 = 128. Red
    // ends up in the lowest byte and alpha in the highest.
    auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return q(c.r) | (q(c.g) << 8) | (q(c.b) << 16) | (q(c.a) << 24);
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Stretched billboards: half-length axis along the velocity (up when still).
Vector3 StretchAxis(const Particle& p, float size, const ParticleRenderDesc& rd) {
    // The result is half the length because corners sit at plus and minus the axis. Size 1,
    // lengthScale 2, speed 4 and speedScale 0.5 give 0.5 * (2 + 2) = 2, a streak 4 units long. The
    // speed threshold avoids dividing by zero for a particle at rest.
    float speed = glm::length(p.velocity);
    Vector3 dir = speed > 1e-5f ? p.velocity / speed : Vector3(0.0f, 1.0f, 0.0f);
    return dir * (0.5f * (size * rd.lengthScale + speed * rd.speedScale));
}

// Counts up for each set of resources made, so that no two sets share a tag. EnsureRenderResources
// and ReleaseRenderResources compare the tag to tell their own material from another that happens
// to have the same handle.
uint64_t gResourceSerial = 0;
// One viewpoint shared by all systems, in world space; it matters only for those that sort by
// distance.
Vector3 gSortViewpoint{0.0f, 0.0f, -10.0f};

} // namespace

// Systems on the same renderer share one shader: the first caller creates it and later ones find
// it by name. What differs per system, such as blending and the soft circle, is set on the
// material.
ShaderHandle ParticleSystem::BillboardShader(Renderer& renderer) {
    if (ShaderHandle s = renderer.FindShader(kBillboardShaderName)) return s;
    ShaderDesc d;
    d.name = std::string(kBillboardShaderName);
    d.vertexSource = kBillboardVertex;
    d.fragmentSource = kBillboardFragment;
    d.renderQueue = kQueueTransparent;
    // Depth writes are off because the transparent parts of a near quad would otherwise hide
    // particles drawn after it. Culling is off because a horizontal billboard can be seen from
    // above and from below.
    d.state.blend = BlendMode::Alpha;
    d.state.zWrite = false;
    d.state.cull = CullMode::Off;
    ShaderPropertyDefault color;
    color.name = "_Color";
    color.value.type = PropertyType::Vector;
    color.value.vector = Vector4(1.0f);
    ShaderPropertyDefault tex;
    tex.name = "_MainTex";
    tex.value.type = PropertyType::Texture;
    tex.textureDefault = "white";
    ShaderPropertyDefault soft;
    soft.name = "_SoftCircle";
    soft.value.type = PropertyType::Float;
    soft.value.vector = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
    d.properties = {color, tex, soft};
    return renderer.CreateShader(d);
}

void ParticleSystem::SetSortViewpoint(Vector3 worldPosition) { gSortViewpoint = worldPosition; }

// ---------------------------------------------------------------- resources

bool ParticleSystem::EnsureRenderResources(Renderer& r) {
    // The same renderer with our material still alive under our tag: nothing to do. A
    // different renderer (or a new one at the old address) gets fresh resources; the old
    // ones went with their renderer.
    if (renderer_ == &r && r.IsValid(billboardMaterial_) && r.MaterialName(billboardMaterial_) == resourceTag_ &&
        r.IsValid(dynamicMesh_))
        return true;
    // Everything cached about the old resources is reset together. Alpha matches the blend state
    // the shader was created with, while -1 equals neither 0 nor 1, so the first Submit that uses
    // the billboard material writes _SoftCircle.
    renderer_ = &r;
    resourceTag_ = "ParticleSystem#" + std::to_string(++gResourceSerial);
    dynamicMesh_ = r.CreateDynamicMesh(resourceTag_);
    billboardMaterial_ = r.CreateMaterial(BillboardShader(r), resourceTag_);
    meshMaterial_ = {};
    appliedBlend_ = ParticleBlend::Alpha;
    appliedSoftCircle_ = -1;
    return dynamicMesh_.IsSet() && billboardMaterial_.IsSet();
}

// Created on first use, so a system that only draws billboards never owns one. The check on the
// handle also remakes the material if it was destroyed.
MaterialHandle ParticleSystem::EnsureMeshMaterial(Renderer& r) {
    if (!r.IsValid(meshMaterial_)) meshMaterial_ = r.CreateMaterial(r.FindShader(kShaderToon), resourceTag_ + "/mesh");
    return meshMaterial_;
}

// Destroys the GPU objects only when the current renderer is the one they were made on and the tag
// still matches. In every other case the handles are just forgotten, and the next Submit builds a
// fresh set.
void ParticleSystem::ReleaseRenderResources() {
    Renderer* r = Renderer::Current();
    // Only a renderer that is still current can be touched: an old one may be gone.
    if (r && r == renderer_ && r->IsValid(billboardMaterial_) && r->MaterialName(billboardMaterial_) == resourceTag_) {
        r->DestroyMaterial(billboardMaterial_);
        if (r->IsValid(meshMaterial_)) r->DestroyMaterial(meshMaterial_);
        if (r->IsValid(dynamicMesh_)) r->DestroyMesh(dynamicMesh_);
    }
    renderer_ = nullptr;
    dynamicMesh_ = {};
    billboardMaterial_ = {};
    meshMaterial_ = {};
}

void ParticleSystem::SetMaterial(MaterialHandle material) { material_ = material; }

// An assigned material wins; otherwise this returns the system's default for its render mode,
// creating the resources if need be. With no current renderer the handle comes back empty. Blend
// and soft circle reach the default billboard material in Submit, not here.
MaterialHandle ParticleSystem::GetMaterial() {
    if (material_) return material_;
    Renderer* r = Renderer::Current();
    if (!r || !EnsureRenderResources(*r)) return {};
    return desc_.renderer.mode == ParticleRenderMode::Mesh ? EnsureMeshMaterial(*r) : billboardMaterial_;
}

// Rebuilds the per-particle template from positions, normals, uvs, colours and the first submesh;
// further submeshes are not drawn. The template is what BuildGeometry and BakeMesh copy for each
// particle, so the cost of a mesh grows with its vertices times the live count.
void ParticleSystem::SetMesh(const MeshData& mesh) {
    meshTemplate_.clear();
    meshColors_.clear();
    meshIndices_.clear();
    meshRadius_ = 0.0f;
    mesh_ = mesh;
    const size_t n = mesh.positions.size();
    std::vector<Vector3> normals = mesh.normals;
    if (normals.size() != n) {
        // Smooth normals from the faces, for meshes that came without them.
        normals.assign(n, Vector3(0.0f));
        if (!mesh.submeshes.empty()) {
            const auto& idx = mesh.submeshes[0];
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                if (idx[i] >= n || idx[i + 1] >= n || idx[i + 2] >= n) continue;
                Vector3 a = mesh.positions[idx[i]], b = mesh.positions[idx[i + 1]], c = mesh.positions[idx[i + 2]];
                // The cross product is left unnormalised: its length is twice the triangle's area,
                // so large faces weigh more in the smooth normal and a degenerate one adds
                // nothing.
                Vector3 f = glm::cross(b - a, c - a);
                normals[idx[i]] += f;
                normals[idx[i + 1]] += f;
                normals[idx[i + 2]] += f;
            }
        }
        for (auto& v : normals) {
            float l = glm::length(v);
            // A vertex that no valid face touches still has a zero sum; it gets an up normal
            // instead of a division by zero.
            v = l > 1e-8f ? v / l : Vector3(0.0f, 1.0f, 0.0f);
        }
    }
    meshTemplate_.resize(n);
    meshColors_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = meshTemplate_[i];
        v.position = mesh.positions[i];
        v.normal = normals[i];
        v.uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0.0f);
        meshColors_[i] = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
        // The farthest vertex from the mesh origin bounds it under any rotation, which is why
        // BuildGeometry can use this radius times the size without looking at the turned vertices.
        meshRadius_ = std::max(meshRadius_, glm::length(v.position));
    }
    if (!mesh.submeshes.empty())
        for (uint32_t i : mesh.submeshes[0])
            if (i < n) meshIndices_.push_back(i);
    meshIndices_.resize(meshIndices_.size() - meshIndices_.size() % 3);
    // The index pattern's key contains this version, so replacing one mesh by another is noticed
    // even when both have the same number of vertices and indices.
    ++meshVersion_;
    patternKey_ = -1;
}

// Copies the data the renderer holds for the handle. When there is none it returns false and
// leaves the previous mesh in place.
bool ParticleSystem::SetMesh(Renderer& renderer, MeshHandle mesh) {
    const MeshData* data = renderer.GetMeshData(mesh);
    if (!data) return false;
    SetMesh(*data);
    return true;
}

// ---------------------------------------------------------------- geometry

void ParticleSystem::EnsureIndexPattern(int perParticleVertices, std::span<const uint32_t> pattern, int particles) {
    // Billboards of every mode share key 0, as their indices are identical; meshes use 1 plus
    // their version, and -1 forces a rebuild. While the key holds, the indices already written
    // stay valid whatever the particles do, because they depend only on a particle's place in the
    // draw order.
    const int key = desc_.renderer.mode == ParticleRenderMode::Mesh ? 1 + meshVersion_ : 0;
    if (patternKey_ != key) {
        patternKey_ = key;
        patternParticles_ = 0;
        indices_.clear();
    }
    if (particles <= patternParticles_) return;
    // Grow to the high-water mark (doubling, capped at maxParticles): warm-up only.
    int want = std::min(std::max(particles, patternParticles_ * 2), std::max(capacity_, particles));
    // With 10 particles built, 11 needed and a capacity of 100, the pattern grows to 20. Only the
    // new entries are written.
    indices_.resize(static_cast<size_t>(want) * pattern.size());
    for (int p = patternParticles_; p < want; ++p) {
        // Each particle owns a contiguous block of vertices. Particle 2 of a billboard system
        // starts at vertex 8, so the quad pattern becomes 8, 9, 10, 8, 10, 11.
        uint32_t base = static_cast<uint32_t>(p * perParticleVertices);
        uint32_t* out = indices_.data() + static_cast<size_t>(p) * pattern.size();
        for (size_t k = 0; k < pattern.size(); ++k) out[k] = base + pattern[k];
    }
    patternParticles_ = want;
    // Vertices grow along with the indices. BuildGeometry writes them through a bare pointer, so
    // this size is what keeps it inside the buffer.
    if (vertices_.size() < static_cast<size_t>(want) * static_cast<size_t>(perParticleVertices))
        vertices_.resize(static_cast<size_t>(want) * static_cast<size_t>(perParticleVertices));
}

// Sorts indices and leaves the particles where they are, since simulation and trigger reports rely
// on their storage order. Entries of order_ past count_ are leftovers and mean nothing.
void ParticleSystem::SortOrder() {
    const size_t n = static_cast<size_t>(count_);
    if (order_.size() < n) order_.resize(static_cast<size_t>(std::max(count_, capacity_)));
    for (size_t i = 0; i < n; ++i) order_[i] = static_cast<int>(i);
    switch (desc_.renderer.sort) {
    case ParticleSortMode::None:
    case ParticleSortMode::YoungestInFront: break; // storage order: oldest first, drawn first
    case ParticleSortMode::OldestInFront: std::reverse(order_.begin(), order_.begin() + count_); break;
    case ParticleSortMode::ByDistance: {
        if (sortKeys_.size() < n) sortKeys_.resize(order_.size());
        Vector3 view = gSortViewpoint;
        // Particle positions are local in this mode, so the viewpoint is brought into the same
        // space once instead of transforming every particle.
        if (desc_.main.simulationSpace == SimulationSpace::Local && transform())
            view = transform()->InverseTransformPoint(view);
        for (size_t i = 0; i < n; ++i) {
            Vector3 d = particles_[i].position - view;
            // Squared distance is enough, as it orders the same way as distance and saves a square
            // root per particle.
            sortKeys_[i] = glm::dot(d, d);
        }
        // Far first, so nearer particles blend over them.
        const float* keys = sortKeys_.data();
        std::sort(order_.begin(), order_.begin() + count_, [keys](int a, int b) { return keys[a] > keys[b]; });
        break;
    }
    }
}

// Returns the number of vertices written, or 0 when there is nothing to draw: no particles, or
// mesh mode without a usable mesh. The built counts and bounds are cleared first, so an early
// return never leaves last frame's values behind.
int ParticleSystem::BuildGeometry() {
    builtVertices_ = 0;
    builtIndices_ = 0;
    builtBounds_ = {};
    if (count_ == 0) return 0;
    const ParticleRenderDesc& rd = desc_.renderer;
    const bool meshMode = rd.mode == ParticleRenderMode::Mesh;
    if (meshMode && (meshTemplate_.empty() || meshIndices_.empty())) return 0;
    const int perVertices = meshMode ? static_cast<int>(meshTemplate_.size()) : 4;
    EnsureIndexPattern(perVertices, meshMode ? std::span<const uint32_t>(meshIndices_) : std::span<const uint32_t>(kQuadPattern),
                       count_);
    SortOrder();

    Vector3 mn(1e30f), mx(-1e30f);
    // Taken only after EnsureIndexPattern, which may resize the vector and move its storage.
    Vertex* out = vertices_.data();
    const float mode = ModeCode(rd.mode);
    for (int k = 0; k < count_; ++k) {
        const Particle& p = particles_[static_cast<size_t>(order_[static_cast<size_t>(k)])];
        const float size = CurrentSize(p);
        const Color color = CurrentColor(p);
        float reach = 0.0f;
        if (meshMode) {
            // The turn is about the particle's own axis from its seed, so a given particle keeps
            // the same axis in each frame and in a bake.
            glm::mat3 rot = glm::mat3_cast(glm::angleAxis(p.rotation * kDeg2Rad, SeedAxis(p.randomSeed)));
            for (size_t v = 0; v < meshTemplate_.size(); ++v) {
                const Vertex& src = meshTemplate_[v];
                Vertex& dst = *out++;
                dst.position = p.position + rot * (src.position * size);
                dst.normal = rot * src.normal;
                dst.uv = src.uv;
                dst.color = Pack(Multiply(meshColors_[v], color));
            }
            reach = meshRadius_ * size;
        } else {
            const float half = size * 0.5f;
            const uint32_t packed = Pack(color);
            Vector3 normal;
            if (rd.mode == ParticleRenderMode::StretchedBillboard) {
                normal = StretchAxis(p, size, rd);
                reach = glm::length(normal) + half;
            } else {
                float a = p.rotation * kDeg2Rad;
                normal = Vector3(std::cos(a), std::sin(a), 0.0f);
                // A corner lies half the width times √2 from the centre; the factor is rounded up
                // a little so the bounds do not fall short. Size 2 gives half 1 and a reach of
                // 1.41422.
                reach = half * 1.41422f;
            }
            for (int c = 0; c < 4; ++c) {
                Vertex& dst = *out++;
                dst.position = p.position;
                dst.normal = normal;
                dst.uv = Vector2(kCornerX[c] * half, kCornerY[c] * mode);
                dst.color = packed;
            }
        }
        mn = glm::min(mn, p.position - Vector3(reach));
        mx = glm::max(mx, p.position + Vector3(reach));
    }
    // The buffers are usually larger than what is in use, so Submit uploads by these counts and
    // not by the vectors' sizes.
    builtVertices_ = count_ * perVertices;
    builtIndices_ = count_ * static_cast<int>(meshMode ? meshIndices_.size() : 6);
    builtBounds_.SetMinMax(mn, mx);
    return builtVertices_;
}

// Returns true only if a draw item was handed over. Resources come before geometry, and the upload
// before the item that refers to the mesh.
bool ParticleSystem::Submit(Renderer& renderer) {
    if (!desc_.renderer.enabled || count_ == 0) return false;
    if (!EnsureRenderResources(renderer)) return false;
    if (BuildGeometry() == 0) return false;
    renderer.UpdateMeshVertices(dynamicMesh_, std::span<const Vertex>(vertices_.data(), static_cast<size_t>(builtVertices_)),
                                std::span<const uint32_t>(indices_.data(), static_cast<size_t>(builtIndices_)),
                                builtBounds_);
    const ParticleRenderDesc& rd = desc_.renderer;
    MaterialHandle mat = material_;
    if (!mat) {
        if (rd.mode == ParticleRenderMode::Mesh) {
            mat = EnsureMeshMaterial(renderer);
        } else {
            mat = billboardMaterial_;
            // The state is read, changed and written back only when the description's blend
            // differs from what was last applied. An assigned material skips this block and keeps
            // its own state.
            if (appliedBlend_ != rd.blend) {
                RenderState st = renderer.GetRenderState(mat);
                st.blend = rd.blend == ParticleBlend::Additive ? BlendMode::Additive : BlendMode::Alpha;
                renderer.SetRenderState(mat, st);
                appliedBlend_ = rd.blend;
            }
            int soft = rd.softCircle ? 1 : 0;
            if (appliedSoftCircle_ != soft) {
                renderer.SetFloat(mat, SoftCircleId(), static_cast<float>(soft));
                appliedSoftCircle_ = soft;
            }
        }
    }
    DrawItem item;
    item.mesh = dynamicMesh_;
    item.material = mat;
    item.block = block_;
    // Vertices are in simulation space; this matrix is the identity for world-space systems and
    // the transform's matrix for local ones.
    item.world = SimToWorld();
    item.layer = rd.layer;
    item.sortingOrder = rd.sortingOrder;
    renderer.Submit(item);
    return true;
}

// Walks by index under a registry walk guard, because the list may hold null slots while a walk is
// under way and inactive systems are passed over.
void ParticleSystem::SubmitAll(Renderer& renderer) {
    detail::ParticleRegistryWalk walk;
    const auto& systems = detail::RegisteredParticleSystems();
    for (size_t i = 0; i < systems.size(); ++i)
        if (ParticleSystem* ps = systems[i]; ps && ps->isActiveAndEnabled()) ps->Submit(renderer);
}

// ---------------------------------------------------------------- baking

void ParticleSystem::BakeMesh(MeshData& out, const Camera& camera) const {
    // Output from an earlier bake is discarded first, and one submesh is present even when no
    // particle is alive. The mesh comes out in world space, with particles in storage order rather
    // than the draw order.
    out = MeshData{};
    out.submeshes.resize(1);
    const ParticleRenderDesc& rd = desc_.renderer;
    const bool meshMode = rd.mode == ParticleRenderMode::Mesh;
    if (meshMode && (meshTemplate_.empty() || meshIndices_.empty())) return;
    const Matrix4 toWorld = SimToWorld();
    const glm::mat3 dirToWorld(toWorld);
    // The inverse transpose keeps normals perpendicular to their surface when the transform scales
    // its axes unevenly.
    const glm::mat3 normalToWorld = glm::transpose(glm::inverse(dirToWorld));
    const Vector3 camRight = camera.rotation * Vector3(1.0f, 0.0f, 0.0f);
    const Vector3 camUp = camera.rotation * Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 facing = -(camera.rotation * Vector3(0.0f, 0.0f, 1.0f));
    auto& idx = out.submeshes[0];
    for (int k = 0; k < count_; ++k) {
        const Particle& p = particles_[static_cast<size_t>(k)];
        const float size = CurrentSize(p);
        const Color color = CurrentColor(p);
        const uint32_t base = static_cast<uint32_t>(out.positions.size());
        const Vector3 centre(toWorld * Vector4(p.position, 1.0f));
        if (meshMode) {
            glm::mat3 rot = glm::mat3_cast(glm::angleAxis(p.rotation * kDeg2Rad, SeedAxis(p.randomSeed)));
            for (size_t v = 0; v < meshTemplate_.size(); ++v) {
                const Vertex& src = meshTemplate_[v];
                out.positions.push_back(Vector3(toWorld * Vector4(p.position + rot * (src.position * size), 1.0f)));
                out.normals.push_back(glm::normalize(normalToWorld * (rot * src.normal)));
                out.uvs.push_back(src.uv);
                out.colors.push_back(Multiply(meshColors_[v], color));
            }
            for (uint32_t i : meshIndices_) idx.push_back(base + i);
            continue;
        }
        const float half = size * 0.5f;
        Vector3 right = camRight, up = camUp;
        if (rd.mode == ParticleRenderMode::HorizontalBillboard) {
            right = {1.0f, 0.0f, 0.0f};
            up = {0.0f, 0.0f, 1.0f};
        } else if (rd.mode == ParticleRenderMode::VerticalBillboard) {
            Vector3 flat(camRight.x, 0.0f, camRight.z);
            float l = glm::length(flat);
            right = l > 1e-6f ? flat / l : Vector3(1.0f, 0.0f, 0.0f);
            up = {0.0f, 1.0f, 0.0f};
        }
        Vector3 axisY(0.0f), axisX(0.0f);
        if (rd.mode == ParticleRenderMode::StretchedBillboard) {
            // The axis goes through the full matrix, so the transform's scale lengthens the
            // streak, while its width stays at the particle's half size. If the axis points
            // straight at the camera the cross product vanishes, and the camera's right stands in.
            axisY = dirToWorld * StretchAxis(p, size, rd);
            Vector3 side = glm::cross(axisY, camera.position - centre);
            float l = glm::length(side);
            axisX = (l > 1e-6f ? side / l : camRight) * half;
        } else {
            float a = p.rotation * kDeg2Rad, c = std::cos(a), s = std::sin(a);
            // The same rotation as in the shader: at 90 degrees the quad's x axis points along up
            // and its y axis along minus right.
            axisX = (right * c + up * s) * half;
            axisY = (up * c - right * s) * half;
        }
        for (int c = 0; c < 4; ++c) {
            out.positions.push_back(centre + axisX * kCornerX[c] + axisY * kCornerY[c]);
            out.normals.push_back(facing);
            // The uv is a plain 0 to 1 texture coordinate here, not the packed size and mode that
            // the billboard shader reads.
            out.uvs.push_back(Vector2(kCornerX[c] * 0.5f + 0.5f, kCornerY[c] * 0.5f + 0.5f));
            out.colors.push_back(color);
        }
        for (uint32_t i : kQuadPattern) idx.push_back(base + i);
    }
}

} // namespace eng
