#include "game/stages/candy/bottle_colliders.h"

#include <algorithm>
#include <cmath>

#include "engine/render/scene/scene_render.h"
#include "game/bottle/bottle_item.h"

namespace Tessary::HyperCasual::Glacimel {

using namespace eng;

BottleColliders* BottleColliders::Ensure(BottleItem* bottle) {
    if (!bottle) return nullptr;
    if (auto* c = bottle->GetComponent<BottleColliders>()) return c;
    return bottle->gameObject()->AddComponent<BottleColliders>();
}

std::shared_ptr<CollisionMesh> BottleColliders::FromMesh(const MeshData& mesh) {
    auto out = std::make_shared<CollisionMesh>();
    out->positions = mesh.positions;
    if (mesh.uvs.size() == mesh.positions.size()) out->uvs = mesh.uvs;
    if (!mesh.submeshes.empty()) out->indices = mesh.submeshes.front();
    return out;
}

namespace {

// How far the collision wall may stray from the authored one (world units). The glass
// drawn is the outer surface, 3.5 cm further out, and candies are 4 to 9 cm across.
constexpr float kWallTolerance = 0.0015f;
constexpr int kMinRingSegments = 8;

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

void KeepFarthest(const std::vector<Vector2>& in, size_t first, size_t last, float tolerance, std::vector<bool>& keep) {
    if (last <= first + 1) return;
    size_t worst = first;
    float worstDistance = 0.0f;
    for (size_t i = first + 1; i < last; ++i)
        if (const float d = DistanceToSegment(in[i], in[first], in[last]); d > worstDistance) {
            worstDistance = d;
            worst = i;
        }
    if (worstDistance <= tolerance) return;
    keep[worst] = true;
    KeepFarthest(in, first, worst, tolerance, keep);
    KeepFarthest(in, worst, last, tolerance, keep);
}

// Segments a ring of this radius needs for its chords to stay within the tolerance.
int RingSegments(float radius, float tolerance, int most) {
    if (radius <= tolerance) return kMinRingSegments;
    const float half = std::acos(1.0f - tolerance / radius); // half the angle one chord may span
    return std::clamp(static_cast<int>(std::ceil(3.14159265f / half)), kMinRingSegments, std::max(most, kMinRingSegments));
}

} // namespace

std::vector<Vector2> BottleColliders::SimplifiedProfile(const std::vector<Vector2>& profile, float tolerance) {
    if (profile.size() <= 2) return profile;
    std::vector<bool> keep(profile.size(), false);
    keep.front() = keep.back() = true;
    KeepFarthest(profile, 0, profile.size() - 1, tolerance, keep);
    std::vector<Vector2> out;
    for (size_t i = 0; i < profile.size(); ++i)
        if (keep[i]) out.push_back(profile[i]);
    return out;
}

std::shared_ptr<CollisionMesh> BottleColliders::WallMesh(const BottleInside& inside, float tolerance) {
    auto out = std::make_shared<CollisionMesh>();
    const std::vector<Vector2> rings = SimplifiedProfile(inside.profile, tolerance);
    if (rings.size() < 2) return out;
    const Vector2 cs = inside.crossSectionScale;
    const float stretch = std::max({cs.x, cs.y, 1e-3f});
    std::vector<uint32_t> first; // each ring's first vertex
    std::vector<int> count;
    for (const Vector2 ring : rings) {
        const int n = RingSegments(ring.x * stretch, tolerance, inside.segments);
        first.push_back(static_cast<uint32_t>(out->positions.size()));
        count.push_back(n);
        for (int k = 0; k < n; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
            out->positions.push_back({std::cos(a) * ring.x * cs.x, ring.y, std::sin(a) * ring.x * cs.y});
        }
    }
    // Neighbouring rings are zipped by angle, so rings of different counts meet without gaps.
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        const Vector3 pa = out->positions[a], pb = out->positions[b], pc = out->positions[c];
        const Vector3 centre = (pa + pb + pc) / 3.0f;
        const Vector3 towardsAxis = Vector3(0.0f, centre.y, 0.0f) - centre;
        // Counter-clockwise seen from the axis side, where the candies are.
        if (glm::dot(glm::cross(pb - pa, pc - pa), towardsAxis) < 0.0f) std::swap(b, c);
        out->indices.insert(out->indices.end(), {a, b, c});
    };
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const int na = count[r], nb = count[r + 1];
        int i = 0, j = 0;
        while (i < na || j < nb) {
            const uint32_t a0 = first[r] + static_cast<uint32_t>(i % na), a1 = first[r] + static_cast<uint32_t>((i + 1) % na);
            const uint32_t b0 = first[r + 1] + static_cast<uint32_t>(j % nb), b1 = first[r + 1] + static_cast<uint32_t>((j + 1) % nb);
            // Step the ring whose next vertex comes first around the axis.
            const bool stepA = j >= nb || (i < na && static_cast<float>(i + 1) / static_cast<float>(na) <=
                                                          static_cast<float>(j + 1) / static_cast<float>(nb));
            if (stepA) {
                add(a0, a1, b0);
                ++i;
            } else {
                add(a0, b1, b0);
                ++j;
            }
        }
    }
    return out;
}

void BottleColliders::Awake() {
    _bottle = GetComponent<BottleItem>();
    if (!_bottle) return;
    const BottleInside& inside = _bottle->GetInside();
    if (inside.profile.size() >= 2) {
        GameObject* wall = GameObject::Create("InnerCollider", transform());
        _inner = wall->AddComponent<MeshCollider>();
        // Every triangle beside a candy costs it a test each step: the smoothed profile's
        // rings and the body's segment count are far more than the neck needs.
        _inner->mesh = WallMesh(inside, kWallTolerance);
        _inner->material = {.bounciness = 0.15f, .friction = 0.4f};

        // Half a square that covers the floor disc; what pokes out lies under the glass.
        const float r = std::max(inside.floorRadius, inside.RadiusAt(inside.floorHeight));
        const float depth = std::max(inside.floorThickness, 0.05f);
        GameObject* floorGo = GameObject::Create("FloorCollider", transform());
        floorGo->transform()->SetLocalPosition({0.0f, inside.floorHeight - depth * 0.5f, 0.0f});
        _floor = floorGo->AddComponent<BoxCollider>();
        _floor->size = {2.0f * r * inside.crossSectionScale.x, depth, 2.0f * r * inside.crossSectionScale.y};
        _floor->material = {.bounciness = 0.15f, .friction = 0.5f};
    }
    // The outer glass, for ray casts that paint it (it never touches candies inside).
    if (_bottle->_bottle && _bottle->_bottle->mesh) {
        Renderer* r = RenderSystem::renderer() ? RenderSystem::renderer() : Renderer::Current();
        if (const MeshData* glass = r ? r->GetMeshData(_bottle->_bottle->mesh) : nullptr) {
            _outer = _bottle->_bottle->gameObject()->AddComponent<MeshCollider>();
            _outer->mesh = FromMesh(*glass);
        }
    }
}

bool BottleColliders::Holds(Vector3 world, float slack) const {
    if (!_bottle) return false;
    const BottleInside& inside = _bottle->GetInside();
    const Vector3 p = transform()->InverseTransformPoint(world);
    if (p.y < inside.floorHeight - slack || p.y > inside.MouthHeight() + slack) return false;
    const Vector2 cs = inside.crossSectionScale;
    const float x = cs.x > 0.0f ? p.x / cs.x : p.x, z = cs.y > 0.0f ? p.z / cs.y : p.z;
    return std::hypot(x, z) <= inside.RadiusAt(p.y) + slack;
}

} // namespace Tessary::HyperCasual::Glacimel
