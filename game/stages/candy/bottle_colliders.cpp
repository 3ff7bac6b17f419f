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

// How far the collision wall may stray from the authored one (world units): well under a
// millimetre against candies of 3 to 7 centimetres.
constexpr float kWallTolerance = 0.0008f;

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

void BottleColliders::Awake() {
    _bottle = GetComponent<BottleItem>();
    if (!_bottle) return;
    const BottleInside& inside = _bottle->GetInside();
    if (inside.profile.size() >= 2) {
        GameObject* wall = GameObject::Create("InnerCollider", transform());
        _inner = wall->AddComponent<MeshCollider>();
        // The smoothed profile has a ring every few millimetres; the wall needs far fewer,
        // and every ring costs each candy beside it more triangles to test.
        BottleInside wallShape = inside;
        wallShape.profile = SimplifiedProfile(inside.profile, kWallTolerance);
        _inner->mesh = FromMesh(wallShape.Surface());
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
