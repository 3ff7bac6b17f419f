// Bullet shapes from the backend's descriptions, shared by the backend and the bare
// Bullet world the benchmarks compare it with. Includes Bullet: detail/ only.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <memory>
#include <vector>

#include "engine/physics/detail/backend.h"

namespace eng::detail {

// A triangle mesh's own copy of its (scaled) vertices, the arrays Bullet reads them
// through, and its internal-edge data.
struct MeshStore {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btTriangleInfoMap> edges;
};

// Everything one object's shape owns. `root` is the shape the object uses.
struct ShapeStore {
    std::unique_ptr<MeshStore> mesh;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<btCollisionShape> root;
    bool compound = false;
};

// Builds the object's shape at `scale` times world units: one shape when it is single and
// centred (or a mesh, whose placement is baked into its vertices), else a compound.
void BuildShape(ShapeStore& out, const ObjectDesc& desc, float scale);

inline btVector3 Bt(Vector3 v, float s = 1.0f) { return btVector3(v.x * s, v.y * s, v.z * s); }
inline btQuaternion Bt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 Eng(const btVector3& v, float inv = 1.0f) { return Vector3(v.x() * inv, v.y() * inv, v.z() * inv); }
inline Quaternion Eng(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

} // namespace eng::detail
