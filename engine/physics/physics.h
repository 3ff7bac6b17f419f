// Physics: rigid bodies, colliders, triggers, contacts and ray casts over Bullet.
//
// Index
//   PhysicMaterial          bounce and friction of a collider (averaged between two)
//   CollisionMesh           triangles (+ optional UVs) a MeshCollider is built from
//   RaycastHit, Collision   what ray casts and contact callbacks report
//   PhysicsListener         mix into a behaviour to receive OnTriggerEnter/Exit and
//                           OnCollisionEnter/Exit for its object
//   Collider                base: trigger flag, material, centre, Raycast against itself
//   BoxCollider, SphereCollider, CapsuleCollider, MeshCollider (triangles, or their
//                           convex hull when `convex`)
//   Rigidbody               mass, gravity, damping, sleeping, kinematic, continuous
//                           collision, velocities and forces
//   Physics                 the world: backend choice, gravity, Raycast with a layer
//                           mask, Simulate, stats
//
// Contracts
//   - Main thread only. The world steps in the engine's fixed update (every 0.02 s of game
//     time, after the behaviours' FixedUpdate), or by Physics::Simulate when
//     autoSimulation is off. A step with the same bodies added in the same order gives the
//     same poses: headless runs with one seed replay exactly.
//   - A Rigidbody makes its object and its children's colliders one body (children under
//     another Rigidbody excepted); colliders without a Rigidbody are static. Moving a
//     static collider's transform moves it (its pose is read before every step); a
//     kinematic body follows its transform with the velocity that implies; a dynamic body
//     writes its pose to its transform after every step, and a transform moved by code
//     teleports the body.
//   - Listener callbacks run after a step has finished, never inside Bullet: they may add,
//     remove or destroy bodies and colliders (also with DestroyImmediate). Events naming a
//     collider destroyed (or being destroyed) earlier in the same dispatch are dropped.
//   - A trigger reports one Enter per body that starts to overlap it (a body with several
//     colliders counts once) and one Exit when the overlap ends; nothing more once either
//     side has left the world (disabled or destroyed).
//   - Units are world units; internally the world runs at kInternalScale so the candy-sized
//     bodies of the game (0.03-0.1 units) sit in Bullet's comfortable range.
//   - The null backend (Physics::SetBackend(PhysicsBackendKind::Null) before the first
//     body) keeps poses and answers no hits: for tests that need no simulation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace eng {

class Collider;
class Rigidbody;
struct ShapeDesc;

namespace detail {
struct PhysicsAccess;
}

// Every layer: the default mask of queries.
inline constexpr int kAllLayers = -1;

struct PhysicMaterial {
    float bounciness = 0.0f; // restitution, 0..1
    float friction = 0.6f;
    float rollingFriction = 0.0f;
};

// Triangles in the collider's local space. `uvs` is empty or one per position; ray
// casts against the mesh then report the texture coordinate of the hit.
struct CollisionMesh {
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices; // three per triangle, counter-clockwise seen from the solid side
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Vector2 textureCoord{0.0f}; // mesh colliders with UVs; else zero
    int triangleIndex = -1;     // mesh colliders; else -1
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// A contact between the listener's object and another one.
struct Collision {
    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // the other body, if dynamic or kinematic
    Vector3 point{0.0f};            // a contact point, world space
    Vector3 normal{0.0f};           // pointing towards the listener's object
    float relativeSpeed = 0.0f;     // closing speed along the normal at first contact
};

// Mix into a Behaviour on the object of a collider (or of the Rigidbody that owns it)
// to hear about it. Disabled behaviours hear nothing.
class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(Collider& /*other*/) {}
};

// ---- Colliders ----------------------------------------------------------------------

class Collider : public Behaviour {
public:
    ~Collider() override;

    // Overlaps are reported but nothing is pushed apart. Set before enabling.
    bool isTrigger = false;
    PhysicMaterial material;
    Vector3 center{0.0f}; // offset in the object's local space

    // Casts the ray (world space) against this collider alone; false when it misses, is
    // disabled, or the ray starts inside a convex shape.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e30f) const;
    // The Rigidbody this collider belongs to (on its object or a parent), if any.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds from the physics world (zero bounds while not in it).
    Bounds bounds() const;

    // Re-reads the shape's parameters (size, radius, mesh ...) after they were changed.
    void Refresh();

protected:
    friend struct detail::PhysicsAccess;
    void OnEnable() override;
    void OnDisable() override;
    // The shape in local units (before the transform's scale), centred on `center`.
    virtual void Describe(ShapeDesc& shape) const = 0;

private:
    uint32_t slot_ = 0; // index + 1 in the world's collider table; 0 when not registered
};

class BoxCollider : public Collider {
public:
    Vector3 size{1.0f}; // full extents
protected:
    void Describe(ShapeDesc& shape) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
protected:
    void Describe(ShapeDesc& shape) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f; // end to end, caps included
    int direction = 1;   // 0 X, 1 Y, 2 Z
protected:
    void Describe(ShapeDesc& shape) const override;
};

class MeshCollider : public Collider {
public:
    // Shared, never copied: many colliders may use one mesh.
    std::shared_ptr<const CollisionMesh> mesh;
    // The convex hull of the mesh's points (may move on a dynamic body); else the
    // triangles themselves, static or kinematic only, with internal-edge smoothing.
    bool convex = false;
protected:
    void Describe(ShapeDesc& shape) const override;
};

// Internal description of one shape. Exposed only because Describe names it.
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, ConvexHull, Mesh } kind = Kind::Box;
    Vector3 halfExtents{0.5f};
    float radius = 0.5f;
    float height = 1.0f; // capsule: the straight core between the caps
    int axis = 1;
    Vector3 center{0.0f};
    std::shared_ptr<const CollisionMesh> mesh;
};

// ---- Rigid bodies -------------------------------------------------------------------

enum class CollisionDetection { Discrete, Continuous };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Behaviour {
public:
    ~Rigidbody() override;

    // Set before enabling (or call Refresh after changing them).
    float mass = 1.0f;
    float drag = 0.0f;         // linear damping per second
    float angularDrag = 0.05f; // angular damping per second
    bool useGravity = true;
    bool isKinematic = false;
    CollisionDetection collisionDetection = CollisionDetection::Discrete;
    // Below these speeds for a while, the body sleeps (world units / s, radians / s).
    float sleepLinearSpeed = 0.02f;
    float sleepAngularSpeed = 0.5f;

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    // Kinematic: the pose reached by the next step (the body sweeps to it). Dynamic: a
    // teleport, like writing the transform.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    // Rebuilds the body after its parameters or its colliders changed.
    void Refresh();

protected:
    friend struct detail::PhysicsAccess;
    void OnEnable() override;
    void OnDisable() override;

private:
    uint32_t slot_ = 0;
};

// ---- The world ----------------------------------------------------------------------

enum class PhysicsBackendKind { Bullet, Null };

struct PhysicsStats {
    int bodies = 0;        // dynamic and kinematic
    int awake = 0;         // dynamic bodies not sleeping
    int staticObjects = 0; // colliders without a body, triggers included
    int steps = 0;         // steps since the world was made
};

class Physics {
public:
    // World units scaled into Bullet's units (10: a 0.05 candy is 0.5 inside).
    static constexpr float kInternalScale = 10.0f;
    // Bullet's own sub-step inside each fixed step (s). One per fixed step: fast candies
    // sweep (continuous detection) rather than rely on short steps to stay in the glass.
    static constexpr float kSubStep = 0.02f;

    // Chooses the backend of the next world; the current one is kept until it empties.
    static void SetBackend(PhysicsBackendKind kind);
    static PhysicsBackendKind backend();

    static Vector3 gravity();
    static void SetGravity(Vector3 g);

    // Step in the engine's fixed update (default) or only through Simulate.
    static bool autoSimulation;
    // Steps the world by `seconds` now and dispatches its callbacks.
    static void Simulate(float seconds);

    // Closest hit along the ray (world space; direction need not be normalised) among
    // colliders whose object's layer is in `layerMask`. Triggers count when hitTriggers.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                        int layerMask = kAllLayers, bool hitTriggers = true);

    static PhysicsStats stats();
};

} // namespace eng
