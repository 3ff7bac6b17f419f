// The physics backend: collision objects in world units behind integer ids. The world
// (physics_world.cpp) maps components onto these; Bullet and a null backend implement it.
// No promise of stability.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/physics.h"

namespace eng::detail {

// One shape of an object, placed in the object's frame (scale already applied).
struct PlacedShape {
    ShapeDesc desc;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
};

enum class ObjectKind : uint8_t { Static, Kinematic, Dynamic };

struct ObjectDesc {
    std::vector<PlacedShape> shapes; // more than one, or one off-centre: a compound
    ObjectKind kind = ObjectKind::Static;
    bool trigger = false;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    PhysicMaterial material;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool continuous = false;
    float sleepLinear = 0.02f;
    float sleepAngular = 0.5f;
};

// A pair of object ids, the lower first; contacts carry their first touch.
struct ObjectPair {
    uint32_t a = 0;
    uint32_t b = 0;
    uint64_t key() const { return (static_cast<uint64_t>(a) << 32) | b; }
};
struct ContactPair {
    ObjectPair pair;
    Vector3 point{0.0f};
    Vector3 normalOnB{0.0f}; // world normal pointing from b towards a
    float speed = 0.0f;
};

struct BackendHit {
    uint32_t object = 0;
    int child = -1;    // shape index inside a compound, else -1
    int triangle = -1; // triangle index on a mesh shape
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;

    // Ids are never 0 and are not reused while the object lives.
    virtual uint32_t Create(const ObjectDesc& desc) = 0;
    virtual void Destroy(uint32_t id) = 0;

    // Static: moved at once. Kinematic: the target of the next step. Dynamic: a teleport
    // that keeps the velocity and wakes the body.
    virtual void SetPose(uint32_t id, Vector3 position, Quaternion rotation) = 0;
    // A dynamic body's pose; false when it has not moved since the last read.
    virtual bool ReadPose(uint32_t id, Vector3& position, Quaternion& rotation) = 0;

    virtual Vector3 Velocity(uint32_t id) const = 0;
    virtual void SetVelocity(uint32_t id, Vector3 v) = 0;
    virtual Vector3 AngularVelocity(uint32_t id) const = 0;
    virtual void SetAngularVelocity(uint32_t id, Vector3 w) = 0;
    // Force in world units (N scaled), applied over the next step; impulse at once.
    virtual void ApplyForce(uint32_t id, Vector3 force, bool impulse) = 0;
    virtual void ApplyTorque(uint32_t id, Vector3 torque, bool impulse) = 0;
    virtual float Mass(uint32_t id) const = 0;
    virtual bool Sleeping(uint32_t id) const = 0;
    virtual void SetSleeping(uint32_t id, bool sleeping) = 0;
    virtual Bounds WorldBounds(uint32_t id) const = 0;

    virtual void SetGravity(Vector3 g) = 0;
    virtual void Step(float seconds) = 0;
    // After a step: trigger overlaps (trigger object first) and touching contacts, each
    // list sorted by key. The vectors are cleared and refilled (their capacity kept).
    virtual void Pairs(std::vector<ObjectPair>& triggers, std::vector<ContactPair>& contacts) = 0;

    // Closest hit along origin + t·dir (dir normalised), t in 0..maxDistance, among the
    // objects `accept` lets through.
    virtual bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, const std::function<bool(uint32_t)>& accept,
                         BackendHit& hit) = 0;
    // The same against one object, or one shape (child) of a compound.
    virtual bool RaycastObject(uint32_t id, int child, Vector3 origin, Vector3 dir, float maxDistance, BackendHit& hit) = 0;

    virtual int stepsTaken() const = 0;
};

std::unique_ptr<PhysicsBackend> CreateBulletBackend(float internalScale, float subStep);
std::unique_ptr<PhysicsBackend> CreateNullBackend();

} // namespace eng::detail
