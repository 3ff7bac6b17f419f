/*
 * Turns an object's description into one Bullet collision shape, held by a ShapeStore together
 * with what it is built from. A lone centred shape or a lone mesh becomes the root itself, other
 * sets go under a compound, and an empty description gives a tiny sphere. Triangle meshes come
 * from a small list kept under a lock, so objects with equal vertices and indices share one tree.
 * Their internal-edge data waits until EnsureInternalEdges is called, which finds the mesh through
 * the shape's user pointer.
 */
#include "engine/physics/detail/bullet_shapes.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <mutex>

namespace eng::detail {

namespace {

// Built meshes by content, newest first. Every level builds the same bottle's wall again,
// and its tree and internal-edge data cost several frames; Bullet builds both the same way
// from the same triangles, so a shared copy collides exactly like a fresh one.
std::shared_ptr<const MeshStore> SharedMesh(std::vector<btScalar> vertices, std::vector<int> indices) {
    // The lock is held through the build as well, so two threads asking for the same new mesh end
    // up with one copy: the second waits and then finds it.
    static std::mutex mutex;
    static std::vector<std::shared_ptr<MeshStore>> kept;
    std::lock_guard lock(mutex);
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i]->vertices != vertices || kept[i]->indices != indices) continue;
        // Moves the match to the front and shifts those before it back by one: with A B C D and i
        // = 2 the order becomes C A B D. The mesh unused for longest is thus the last, and the
        // first to be dropped.
        std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return kept.front();
    }
    auto store = std::make_shared<MeshStore>();
    store->vertices = std::move(vertices);
    store->indices = std::move(indices);
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(store->indices.size() / 3);
    // Bullet keeps these pointers and does not copy the data, so the vectors must be in their
    // final place before this and must not be resized later. Strides are in bytes.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(store->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(store->vertices.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(store->vertices.data());
    part.m_vertexStride = 3 * sizeof(btScalar);
    store->array = std::make_unique<btTriangleIndexVertexArray>();
    store->array->addIndexedMesh(part, PHY_INTEGER);
    store->shape = std::make_unique<btBvhTriangleMeshShape>(store->array.get(), true);
    store->shape->setUserPointer(store.get());
    kept.insert(kept.begin(), store);
    // This gives up only the list's own reference; objects still using the mesh keep it alive.
    if (kept.size() > kKeptMeshShapes) kept.pop_back();
    return store;
}

std::shared_ptr<btCollisionShape> MakeShape(const PlacedShape& ps, ShapeStore& o, bool bakePlacement, float k) {
    const ShapeDesc& s = ps.desc;
    const Vector3 sc = glm::abs(ps.scale) * k;
    switch (s.kind) {
    case ShapeDesc::Kind::Box: return std::make_shared<btBoxShape>(Bt(s.halfExtents * sc));
    case ShapeDesc::Kind::Sphere: return std::make_shared<btSphereShape>(s.radius * std::max({sc.x, sc.y, sc.z}));
    case ShapeDesc::Kind::Capsule: {
        const int axis = std::clamp(s.axis, 0, 2);
        const float along = sc[axis];
        // Bullet's capsules are round, so the larger cross scale sets the radius. With axis 2 and
        // sc = (1, 3, 2), a radius of 0.5 becomes 1.5 and the height is doubled.
        const float across = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
        const float r = s.radius * across;
        const float h = std::max(0.0f, s.height * along);
        if (axis == 0) return std::make_shared<btCapsuleShapeX>(r, h);
        if (axis == 2) return std::make_shared<btCapsuleShapeZ>(r, h);
        return std::make_shared<btCapsuleShape>(r, h);
    }
    case ShapeDesc::Kind::ConvexHull: {
        auto hull = std::make_shared<btConvexHullShape>();
        if (s.mesh)
            for (const Vector3& p : s.mesh->positions) hull->addPoint(Bt(p * sc), false);
        // A missing or empty mesh leaves a single point at the origin. The points were added with
        // false, which puts off the bounds, so recalcLocalAabb has to follow.
        if (hull->getNumPoints() == 0) hull->addPoint(btVector3(0, 0, 0), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        return hull;
    }
    case ShapeDesc::Kind::Mesh: {
        const Matrix4 place = bakePlacement ? glm::translate(Matrix4(1.0f), ps.position * k) * glm::mat4_cast(ps.rotation)
                                            : Matrix4(1.0f);
        std::vector<btScalar> vertices;
        std::vector<int> indices;
        if (s.mesh) {
            vertices.reserve(s.mesh->positions.size() * 3);
            for (const Vector3& p : s.mesh->positions) {
                const Vector3 q = Vector3(place * Vector4(p * sc, 1.0f));
                vertices.insert(vertices.end(), {q.x, q.y, q.z});
            }
            const size_t tris = s.mesh->indices.size() / 3;
            const auto count = static_cast<uint32_t>(s.mesh->positions.size());
            indices.reserve(tris * 3);
            for (size_t t = 0; t < tris; ++t) {
                const uint32_t* i = &s.mesh->indices[t * 3];
                // A bad index would read outside the vertices: drop its triangle.
                if (i[0] >= count || i[1] >= count || i[2] >= count) continue;
                indices.insert(indices.end(), {int(i[0]), int(i[1]), int(i[2])});
            }
        }
        if (indices.empty()) { // Bullet cannot build an empty tree: one degenerate triangle far away
            vertices = {0, -1e4f, 0, 0, -1e4f, 0, 0, -1e4f, 0};
            indices = {0, 1, 2};
        }
        // In a compound of several meshes o.mesh ends up as the last one, but each returned
        // pointer shares ownership of its own store.
        o.mesh = SharedMesh(std::move(vertices), std::move(indices));
        // Bullet's interface wants a mutable shape; nothing changes a built mesh's.
        return std::shared_ptr<btCollisionShape>(o.mesh, const_cast<btBvhTriangleMeshShape*>(o.mesh->shape.get()));
    }
    }
    return std::make_shared<btSphereShape>(0.01f);
}

// Expects a fresh store: children are appended, and compound is set here but not cleared.
void BuildShapeImpl(ShapeStore& o, const ObjectDesc& d, float k) {
    const bool single = d.shapes.size() == 1;
    const bool centred = single && d.shapes[0].position == Vector3(0.0f) &&
                         d.shapes[0].rotation == Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    if (d.shapes.empty()) {
        o.root = std::make_unique<btSphereShape>(0.001f);
        return;
    }
    if (single && (centred || d.shapes[0].desc.kind == ShapeDesc::Kind::Mesh)) {
        o.root = MakeShape(d.shapes[0], o, !centred, k);
        return;
    }
    auto compound = std::make_shared<btCompoundShape>(true, static_cast<int>(d.shapes.size()));
    // The child transform carries the placement, so meshes are not baked here; doing both would
    // apply it twice. The compound holds plain pointers, and o.children is what keeps the shapes
    // alive.
    for (const PlacedShape& ps : d.shapes) {
        o.children.push_back(MakeShape(ps, o, false, k));
        compound->addChildShape(btTransform(Bt(ps.rotation), Bt(ps.position, k)), o.children.back().get());
    }
    o.compound = true;
    o.root = std::move(compound);
}


} // namespace

void BuildShape(ShapeStore& out, const ObjectDesc& desc, float scale) { BuildShapeImpl(out, desc, scale); }

void EnsureInternalEdges(const btCollisionShape* shape) {
    if (!shape || shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE || !shape->getUserPointer()) return;
    const auto* store = static_cast<const MeshStore*>(shape->getUserPointer());
    std::call_once(store->edgesBuilt, [store] {
        store->edges = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(store->shape.get(), store->edges.get());
    });
}

} // namespace eng::detail
