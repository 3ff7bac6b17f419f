#include "game/stages/candy/bottle_colliders.h"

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

void BottleColliders::Awake() {
    _bottle = GetComponent<BottleItem>();
    if (!_bottle) return;
    const BottleInside& inside = _bottle->GetInside();
    if (inside.profile.size() >= 2) {
        GameObject* wall = GameObject::Create("InnerCollider", transform());
        _inner = wall->AddComponent<MeshCollider>();
        _inner->mesh = FromMesh(inside.Surface());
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
