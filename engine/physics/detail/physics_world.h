// The physics world's bookkeeping: which components own which backend objects, the
// fixed-step hook, transform sync and the enter/exit diff. No promise of stability.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/detail/backend.h"

namespace eng::detail {

// What an object was built from, to rebuild it when a component's fields change.
struct ColliderBuild {
    ShapeDesc desc;
    bool trigger = false;
    PhysicMaterial material;
};
struct BodyBuild {
    float mass = 0.0f, drag = 0.0f, angularDrag = 0.0f, sleepLinear = 0.0f, sleepAngular = 0.0f;
    bool useGravity = true, kinematic = false, continuous = false;
    bool operator==(const BodyBuild&) const = default;
};

struct ColliderRec {
    Collider* collider = nullptr;
    ColliderBuild built;
    uint32_t object = 0; // its own backend object (static), or 0 when part of a body
    int body = -1;       // body slot when part of a compound body
    uint64_t version = 0;
    Vector3 scale{1.0f};
};

struct BodyRec {
    Rigidbody* body = nullptr;
    BodyBuild built;
    uint32_t object = 0;
    std::vector<uint32_t> colliders; // collider slots, in shape (child) order
    uint64_t version = 0;
};

// Who owns a backend object: a stand-alone collider or a body (slots, 1-based; 0 none).
struct Owner {
    uint32_t collider = 0;
    uint32_t body = 0;
};

// One side of an event, resolved before any callback runs.
struct EventSide {
    Ref<Collider> collider;
    Ref<Rigidbody> body;
};

struct PhysicsEvent {
    enum class Kind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit } kind = Kind::TriggerEnter;
    EventSide a, b; // triggers: a is the trigger
    Vector3 point{0.0f};
    Vector3 normalOnB{0.0f};
    float speed = 0.0f;
};

struct PhysicsState {
    std::unique_ptr<PhysicsBackend> backend;
    PhysicsBackendKind nextKind = PhysicsBackendKind::Bullet;
    PhysicsBackendKind kind = PhysicsBackendKind::Bullet;
    Vector3 gravity{0.0f, -9.81f, 0.0f};

    std::vector<ColliderRec> colliders; // slot − 1
    std::vector<uint32_t> freeColliders;
    std::vector<BodyRec> bodies;        // slot − 1
    std::vector<uint32_t> freeBodies;
    std::vector<Owner> owners;          // by backend id − 1
    std::vector<uint32_t> orphans;      // collider slots whose body went away

    std::vector<ObjectPair> triggers, nextTriggers;
    std::vector<ContactPair> contacts, nextContacts;
    std::vector<PhysicsEvent> events;

    int hook = 0;
    uint64_t generation = 0;
    int dispatchDepth = 0;
    int live = 0; // registered components
};

PhysicsState& PS();

struct PhysicsAccess {
    static uint32_t& Slot(Collider& c) { return c.slot_; }
    static uint32_t& Slot(Rigidbody& b) { return b.slot_; }
    static void Describe(const Collider& c, ShapeDesc& shape) { c.Describe(shape); }
};

// Registration, called by the components' OnEnable/OnDisable.
void AddCollider(Collider& c);
void RemoveCollider(Collider& c);
void AddBody(Rigidbody& b);
void RemoveBody(Rigidbody& b);
void RebuildCollider(Collider& c);
void RebuildBody(Rigidbody& b);

// Brings the backend up to date with the components before a step or a query.
void Prepare();
void StepWorld(float seconds);

// The backend object a collider lives in, and its shape index there (-1: the whole object).
uint32_t ObjectOf(const Collider& c, int& child);
uint32_t ObjectOf(const Rigidbody& b);
// The collider a hit names.
Collider* ColliderOf(const BackendHit& hit);
// A hit turned into the public form (texture coordinates for meshes).
void FillHit(const BackendHit& in, Collider* collider, RaycastHit& out);

} // namespace eng::detail
