// Bullet shapes from the backend's descriptions, shared by the backend and the bare
// Bullet world the benchmarks compare it with. Includes Bullet: detail/ only.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/physics/detail/backend.h"

namespace eng::detail {

// A triangle mesh's own copy of its (scaled) vertices, the arrays Bullet reads them
// through, its internal-edge data and the shape over them (declared last: it goes first).
// Built once per distinct mesh and shared, read-only, by every object that uses it. The
// edge data is built on the mesh's first contact (EnsureInternalEdges): it costs more
// than the tree, and most meshes are only ever ray cast.
struct MeshStore {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    mutable std::once_flag edgesBuilt;
    mutable std::unique_ptr<btTriangleInfoMap> edges;
    std::unique_ptr<btBvhTriangleMeshShape> shape; // its user pointer is this store
};

// Builds the internal-edge data of a mesh shape made by BuildShape, once; any other
// shape is left alone. Call before Bullet adjusts a contact on its triangles.
void EnsureInternalEdges(const btCollisionShape* shape);

// Everything one object's shape holds. `root` is the shape the object uses; a mesh's is
// shared with other objects of the same mesh.
struct ShapeStore {
    std::shared_ptr<const MeshStore> mesh;
    std::vector<std::shared_ptr<btCollisionShape>> children;
    std::shared_ptr<btCollisionShape> root;
    bool compound = false;
};

// Builds the object's shape at `scale` times world units: one shape when it is single and
// centred (or a mesh, whose placement is baked into its vertices), else a compound.
void BuildShape(ShapeStore& out, const ObjectDesc& desc, float scale);

// How many distinct triangle meshes stay built after their last object goes, so the next
// level's bottle finds its wall ready.
inline constexpr size_t kKeptMeshShapes = 4;

inline btVector3 Bt(Vector3 v, float s = 1.0f) { return btVector3(v.x * s, v.y * s, v.z * s); }
inline btQuaternion Bt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 Eng(const btVector3& v, float inv = 1.0f) { return Vector3(v.x() * inv, v.y() * inv, v.z() * inv); }
inline Quaternion Eng(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

} // namespace eng::detail
