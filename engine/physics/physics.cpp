// The physics components and the Physics facade over the world in detail/.
#include "engine/physics/physics.h"

#include "engine/physics/detail/physics_world.h"

namespace eng {

using detail::PS;

// Looked up on each call, so the answer follows the hierarchy as it is now, not as it was when the
// ray hit.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

// ---- Colliders ----------------------------------------------------------------------

Collider::~Collider() { detail::RemoveCollider(*this); }
void Collider::OnEnable() { detail::AddCollider(*this); }
// The destructor makes the same call, so RemoveCollider has to accept a collider that already left
// the table.
void Collider::OnDisable() { detail::RemoveCollider(*this); }
void Collider::Refresh() { detail::RebuildCollider(*this); }

// Nearest enabled Rigidbody wins, starting at the collider's own object. A disabled one is passed
// over and the walk goes on to its parents, so enabling or disabling a body can change the owner
// of colliders below it.
Rigidbody* Collider::attachedRigidbody() const {
    if (!gameObject()) return nullptr;
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

bool Collider::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance) const {
    auto& s = PS();
    // A zero-length direction cannot be normalised (it would divide by zero), so it is turned away
    // here as a miss and hit stays untouched.
    if (!s.backend || glm::length(direction) < 1e-12f || maxDistance <= 0.0f) return false;
    // Must come before ObjectOf: the sync brings the backend up to date, and the id has to be read
    // from that state.
    detail::Prepare();
    int child = -1;
    const uint32_t id = detail::ObjectOf(*this, child);
    if (!id) return false;
    detail::BackendHit bh;
    // When the collider is part of a compound body, child restricts the test to its own shape; -1
    // tests the whole object.
    if (!s.backend->RaycastObject(id, child, origin, glm::normalize(direction), maxDistance, bh)) return false;
    detail::FillHit(bh, const_cast<Collider*>(this), hit);
    return true;
}

// Does not call Prepare, so a transform moved since the last step or query is not yet reflected.
Bounds Collider::bounds() const {
    auto& s = PS();
    int child = -1;
    const uint32_t id = s.backend ? detail::ObjectOf(*this, child) : 0;
    return id ? s.backend->WorldBounds(id) : Bounds{};
}

void BoxCollider::Describe(ShapeDesc& shape) const {
    shape.kind = ShapeDesc::Kind::Box;
    // The absolute value keeps extents non-negative: a size of (2, -4, 1) gives (1, 2, 0.5).
    shape.halfExtents = glm::abs(size) * 0.5f;
    shape.center = center;
}

void SphereCollider::Describe(ShapeDesc& shape) const {
    shape.kind = ShapeDesc::Kind::Sphere;
    shape.radius = std::max(radius, 0.0f);
    shape.center = center;
}

void CapsuleCollider::Describe(ShapeDesc& shape) const {
    shape.kind = ShapeDesc::Kind::Capsule;
    shape.radius = std::max(radius, 0.0f);
    // The shape wants only the straight part, so both caps come off: height 2 with radius 0.5
    // leaves 1. Height 0.8 with the same radius would give -0.2 and is clamped to 0, which leaves
    // a sphere.
    shape.height = std::max(height - 2.0f * shape.radius, 0.0f);
    shape.axis = direction;
    shape.center = center;
}

void MeshCollider::Describe(ShapeDesc& shape) const {
    shape.kind = convex ? ShapeDesc::Kind::ConvexHull : ShapeDesc::Kind::Mesh;
    shape.mesh = mesh;
    shape.center = center;
}

// ---- Rigid bodies -------------------------------------------------------------------

Rigidbody::~Rigidbody() { detail::RemoveBody(*this); }
void Rigidbody::OnEnable() { detail::AddBody(*this); }
void Rigidbody::OnDisable() { detail::RemoveBody(*this); }
void Rigidbody::Refresh() { detail::RebuildBody(*this); }

namespace {
// Returns 0 when there is no backend as well, so callers that test the id may dereference
// PS().backend without a second check.
uint32_t Id(const Rigidbody& rb) { return PS().backend ? detail::ObjectOf(rb) : 0; }
} // namespace

Vector3 Rigidbody::velocity() const {
    const uint32_t id = Id(*this);
    return id ? PS().backend->Velocity(id) : Vector3(0.0f);
}
// Dropped silently while the body is not in the world; nothing is stored for later.
void Rigidbody::SetVelocity(Vector3 v) {
    if (const uint32_t id = Id(*this)) PS().backend->SetVelocity(id, v);
}
Vector3 Rigidbody::angularVelocity() const {
    const uint32_t id = Id(*this);
    return id ? PS().backend->AngularVelocity(id) : Vector3(0.0f);
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (const uint32_t id = Id(*this)) PS().backend->SetAngularVelocity(id, w);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    const uint32_t id = Id(*this);
    if (!id || isKinematic) return;
    auto& b = *PS().backend;
    const float m = b.Mass(id);
    // Acceleration and VelocityChange are multiplied by the mass so that it cancels out: with mass
    // 2, a VelocityChange of (0, 3, 0) becomes an impulse of (0, 6, 0), which adds 3 to the speed.
    switch (mode) {
    case ForceMode::Force: b.ApplyForce(id, force, false); break;
    case ForceMode::Acceleration: b.ApplyForce(id, force * m, false); break;
    case ForceMode::Impulse: b.ApplyForce(id, force, true); break;
    case ForceMode::VelocityChange: b.ApplyForce(id, force * m, true); break;
    }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    const uint32_t id = Id(*this);
    if (!id || isKinematic) return;
    const bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    PS().backend->ApplyTorque(id, torque, impulse);
}

bool Rigidbody::IsSleeping() const {
    const uint32_t id = Id(*this);
    return id && PS().backend->Sleeping(id);
}
void Rigidbody::Sleep() {
    if (const uint32_t id = Id(*this)) PS().backend->SetSleeping(id, true);
}
void Rigidbody::WakeUp() {
    if (const uint32_t id = Id(*this)) PS().backend->SetSleeping(id, false);
}

// Moves go through the transform: the next step reads it (a kinematic body sweeps there,
// a dynamic one is placed there).
void Rigidbody::MovePosition(Vector3 position) { transform()->SetPosition(position); }
void Rigidbody::MoveRotation(Quaternion rotation) { transform()->SetRotation(rotation); }

// ---- The world ----------------------------------------------------------------------

bool Physics::autoSimulation = true;

void Physics::SetBackend(PhysicsBackendKind kind) { PS().nextKind = kind; }
// While a world exists this names its kind, so right after SetBackend it can still return the
// previous choice.
PhysicsBackendKind Physics::backend() { return PS().backend ? PS().kind : PS().nextKind; }

Vector3 Physics::gravity() { return PS().gravity; }
// Stored even without a backend, so gravity() always has an answer; a live backend is told at
// once.
void Physics::SetGravity(Vector3 g) {
    PS().gravity = g;
    if (PS().backend) PS().backend->SetGravity(g);
}

// Does not look at autoSimulation: a call while it is on steps the world in addition to the fixed
// update.
void Physics::Simulate(float seconds) { detail::StepWorld(seconds); }

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
    auto& s = PS();
    if (!s.backend || glm::length(direction) < 1e-12f || maxDistance <= 0.0f) return false;
    detail::Prepare();
    struct Filter {
        int mask;
        bool triggers;
    } filter{layerMask, hitTriggers};
    // Two words of capture: the std::function keeps them inline, no allocation.
    const Filter* f = &filter;
    // Holds a pointer to the local filter, so accept must not be kept beyond this call.
    std::function<bool(uint32_t)> accept = [f](uint32_t id) {
        detail::BackendHit probe;
        probe.object = id;
        Collider* c = detail::ColliderOf(probe);
        if (!c) return false;
        if (c->isTrigger && !f->triggers) return false;
        // A solid collider is filtered by the layer of its body's object, a trigger by the layer
        // of its own, even when it sits under a Rigidbody.
        const GameObject* go = c->attachedRigidbody() && !c->isTrigger ? c->attachedRigidbody()->gameObject() : c->gameObject();
        const int layer = go->layer;
        // The range check keeps the shift defined, and so a layer outside 0..31 is rejected even
        // with kAllLayers. A mask of 5 (bits 0 and 2) accepts layers 0 and 2.
        return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(f->mask) >> layer) & 1u) != 0;
    };
    detail::BackendHit bh;
    if (!s.backend->Raycast(origin, glm::normalize(direction), maxDistance, accept, bh)) return false;
    detail::FillHit(bh, detail::ColliderOf(bh), hit);
    // Callers should go by the return value: hit has been through FillHit even when no collider
    // was found and this is false.
    return hit.collider != nullptr;
}

PhysicsStats Physics::stats() {
    PhysicsStats st;
    auto& s = PS();
    if (!s.backend) return st;
    for (const auto& b : s.bodies) {
        // Slots are reused through a free list, so empty records are skipped, as are bodies
        // without a backend object.
        if (!b.body || !b.object) continue;
        ++st.bodies;
        // Kinematic bodies count in bodies but not in awake: one kinematic, one sleeping and one
        // moving dynamic body give 3 and 1.
        if (!b.body->isKinematic && !s.backend->Sleeping(b.object)) ++st.awake;
    }
    // A collider inside a compound body has object 0, so only stand-alone ones are counted.
    for (const auto& c : s.colliders)
        if (c.collider && c.object) ++st.staticObjects;
    st.steps = s.backend->stepsTaken();
    return st;
}

} // namespace eng
