// BottleColliders: the physics of a bottle — the inside wall as a triangle mesh facing
// the axis (as coarse as 1.5 mm of tolerance allows: a narrow neck gets fewer segments
// than the body, a straight stretch one band), a solid box floor under it (a thin mesh
// floor lets small fast candies through), and the outer glass as a mesh collider with
// the glass's texture coordinates (ray casts on it report where on the glass's textures
// they hit). Built from the
// bottle's inside data and its glass mesh when the component wakes.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_data.h"
#include "game/bottle/bottle_inside.h"

namespace Tessary::HyperCasual::Glacimel {

class BottleItem;

class BottleColliders : public eng::Behaviour {
public:
    // The bottle's colliders, added to it when it has none yet; null without a bottle.
    static BottleColliders* Ensure(BottleItem* bottle);

    eng::MeshCollider* inner() const { return _inner.get(); }
    eng::BoxCollider* floor() const { return _floor.get(); }
    eng::MeshCollider* outer() const { return _outer.get(); }

    // Whether a world point lies inside the bottle's inner wall, between floor and mouth
    // (with `slack` of tolerance on every side).
    bool Holds(eng::Vector3 world, float slack = 0.01f) const;

    // The profile thinned (Douglas-Peucker): its ends kept, every dropped point within
    // `tolerance` of the polyline that remains.
    static std::vector<eng::Vector2> SimplifiedProfile(const std::vector<eng::Vector2>& profile, float tolerance);

    // The inside wall as triangles facing the axis, within `tolerance` of the surface of
    // revolution: the profile thinned, and each ring given as many segments as its radius
    // needs (at most the inside's own count).
    static std::shared_ptr<eng::CollisionMesh> WallMesh(const BottleInside& inside, float tolerance);

    // A mesh's first sub-mesh as collision triangles (positions, UVs, indices).
    static std::shared_ptr<eng::CollisionMesh> FromMesh(const eng::MeshData& mesh);

protected:
    void Awake() override;

private:
    eng::Ref<BottleItem> _bottle;
    eng::Ref<eng::MeshCollider> _inner;
    eng::Ref<eng::BoxCollider> _floor;
    eng::Ref<eng::MeshCollider> _outer;
};

} // namespace Tessary::HyperCasual::Glacimel
