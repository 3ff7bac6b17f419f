/*
 * Keeps the physics backend in step with the game's colliders and rigid bodies. Adding the first
 * of either creates the backend, and removing the last tears it down. A collider is either a shape
 * of a body's object or a static object of its own, and records, addressed by slots from 1,
 * remember what each was built from. A step runs Prepare (rebuild what changed, push moved
 * transforms), the simulation, SyncOut (read poses back) and Dispatch, which compares touching
 * pairs with the last step's and calls listeners. All of it shares the one state returned by PS().
 */
#include "engine/physics/detail/physics_world.h"

#include "engine/physics/detail/bare_world.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace eng::detail {

namespace {

// Decides whether a collider may be a shape of a body. Triggers and concave meshes may not: they
// get their own static object, which SyncIn moves along with their transform.
bool Compoundable(const Collider& c) {
    if (c.isTrigger) return false;
    if (auto* m = dynamic_cast<const MeshCollider*>(&c)) return m->convex;
    return true;
}

bool operator==(const PhysicMaterial& a, const PhysicMaterial& b) {
    return a.bounciness == b.bounciness && a.friction == b.friction && a.rollingFriction == b.rollingFriction;
}

// Meshes are compared by pointer, so edits made inside the same mesh do not count as a change.
bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius && a.height == b.height &&
           a.axis == b.axis && a.center == b.center && a.mesh == b.mesh;
}

ColliderBuild BuildOf(const Collider& c) {
    ColliderBuild b;
    PhysicsAccess::Describe(c, b.desc);
    b.trigger = c.isTrigger;
    b.material = c.material;
    return b;
}

bool Changed(const ColliderBuild& was, const Collider& c) {
    const ColliderBuild now = BuildOf(c);
    return !SameShape(was.desc, now.desc) || was.trigger != now.trigger || !(was.material == now.material);
}

// Holds the same settings DescribeBody hands to the backend, so Prepare can notice a change by
// comparing. A new setting has to be added in both places.
BodyBuild BuildOf(const Rigidbody& rb) {
    return {rb.mass, rb.drag, rb.angularDrag, rb.sleepLinearSpeed, rb.sleepAngularSpeed, rb.useGravity, rb.isKinematic,
            rb.collisionDetection == CollisionDetection::Continuous};
}

// A slot of 0 means the body has not been added to the world, or has left it.
bool UsableBody(const Rigidbody* rb) { return rb && PhysicsAccess::Slot(const_cast<Rigidbody&>(*rb)) != 0; }

// Needs an id of at least 1, since it writes to id - 1. The table grows to fit, and an owner with
// both slots 0 means nobody.
void SetOwner(uint32_t id, Owner owner) {
    auto& s = PS();
    if (s.owners.size() < id) s.owners.resize(id);
    s.owners[id - 1] = owner;
}

const Owner* OwnerOf(uint32_t id) {
    const auto& s = PS();
    return id && id <= s.owners.size() ? &s.owners[id - 1] : nullptr;
}

// Slots start at 1, so 0 must not be passed in. The reference is good only until Allocate grows
// the list.
ColliderRec& CRec(uint32_t slot) { return PS().colliders[slot - 1]; }
BodyRec& BRec(uint32_t slot) { return PS().bodies[slot - 1]; }

// Reuses the slot freed last before growing the list. Removal resets the record, so a reused slot
// starts out empty.
template <class V>
uint32_t Allocate(std::vector<V>& recs, std::vector<uint32_t>& freeList) {
    if (!freeList.empty()) {
        uint32_t slot = freeList.back();
        freeList.pop_back();
        return slot;
    }
    recs.emplace_back();
    return static_cast<uint32_t>(recs.size());
}

// Drops an object from the pair lists (it leaves the world without exit events), or
// renames it when a rebuild gave the same body a new object.
void RenamePairs(uint32_t from, uint32_t to) {
    auto& s = PS();
    auto fix = [&](uint32_t& id) {
        if (id == from) id = to;
    };
    for (auto& p : s.triggers) fix(p.a), fix(p.b);
    for (auto& c : s.contacts) {
        fix(c.pair.a), fix(c.pair.b);
        // A new id can turn the order round: when 3 is replaced by 9, the contact (3, 7) becomes
        // (9, 7) and is stored as (7, 9). Without this its key would not match the one for the
        // same contact in the next step.
        if (c.pair.a > c.pair.b) std::swap(c.pair.a, c.pair.b);
    }
    // Id 0 belongs to no object, so a pair naming it is one whose object has gone.
    if (to == 0) {
        std::erase_if(s.triggers, [](const ObjectPair& p) { return p.a == 0 || p.b == 0; });
        std::erase_if(s.contacts, [](const ContactPair& c) { return c.pair.a == 0 || c.pair.b == 0; });
    }
    // New ids change the keys, and Diff walks both lists on the assumption that they are sorted.
    std::sort(s.triggers.begin(), s.triggers.end(), [](const ObjectPair& x, const ObjectPair& y) { return x.key() < y.key(); });
    std::sort(s.contacts.begin(), s.contacts.end(),
              [](const ContactPair& x, const ContactPair& y) { return x.pair.key() < y.pair.key(); });
}

// Without a replacement the object's pairs are dropped. With one they carry over, so a contact
// that lasts through a rebuild is found in both lists by the next Diff and raises no exit or
// enter.
void DestroyObject(uint32_t id, uint32_t replacement = 0) {
    if (!id) return;
    auto& s = PS();
    s.backend->Destroy(id);
    SetOwner(id, {});
    RenamePairs(id, replacement);
}

void TearDown() {
    auto& s = PS();
    // During dispatch the world must stay, as Dispatch is still walking its events; the TearDown
    // at the end of StepWorld then finishes the job.
    if (!s.backend || s.live > 0 || s.dispatchDepth > 0) return;
    ++s.generation;
    if (Engine::initialized() && s.hook) Engine::RemovePhaseHook(s.hook);
    s.hook = 0;
    s.backend.reset();
    s.colliders.clear();
    s.freeColliders.clear();
    s.bodies.clear();
    s.freeBodies.clear();
    s.owners.clear();
    s.orphans.clear();
    s.triggers.clear();
    s.contacts.clear();
}

void EnsureWorld() {
    auto& s = PS();
    if (s.backend) return;
    // The kind is read only here, so a change to nextKind takes effect when the next world is
    // made.
    s.kind = s.nextKind;
    s.backend = s.kind == PhysicsBackendKind::Bullet ? CreateBulletBackend(Physics::kInternalScale, Physics::kSubStep)
                                                     : CreateNullBackend();
    s.backend->SetGravity(s.gravity);
    const uint64_t generation = ++s.generation;
    if (Engine::initialized())
        s.hook = Engine::AddPhaseHook(FramePhase::FixedStep, [generation] {
            // The hook remembers the generation it was made for. TearDown and EnsureWorld both
            // raise the number, so a hook left from an earlier world does nothing.
            if (PS().generation == generation && Physics::autoSimulation) StepWorld(Time::fixedDeltaTime());
        });
}

// A stand-alone collider's object: static, at its transform.
ObjectDesc DescribeStandalone(const Collider& c) {
    Transform* t = c.transform();
    ObjectDesc d;
    PlacedShape ps;
    PhysicsAccess::Describe(c, ps.desc);
    ps.scale = t->lossyScale();
    // The object itself carries the rotation, so the centre is only scaled: scale (2, 1, 1) and
    // centre (1, 0, 0) put the shape at (2, 0, 0).
    ps.position = ps.scale * ps.desc.center;
    d.shapes.push_back(std::move(ps));
    d.kind = ObjectKind::Static;
    d.trigger = c.isTrigger;
    d.position = t->position();
    d.rotation = t->rotation();
    d.material = c.material;
    return d;
}

// A body's object from its gathered colliders, at its transform.
ObjectDesc DescribeBody(const BodyRec& r) {
    const Rigidbody& rb = *r.body;
    Transform* t = rb.transform();
    ObjectDesc d;
    const Vector3 origin = t->position();
    const Quaternion rot = t->rotation();
    const Quaternion inv = glm::inverse(rot);
    // Shapes are added in the order of r.colliders. ObjectOf and ColliderOf use a place in that
    // list as the child number, so the two orders must stay the same.
    for (uint32_t cs : r.colliders) {
        const Collider& c = *PS().colliders[cs - 1].collider;
        Transform* ct = c.transform();
        PlacedShape ps;
        PhysicsAccess::Describe(c, ps.desc);
        ps.scale = ct->lossyScale();
        ps.rotation = inv * ct->rotation();
        // The offset from the body is turned into the body's frame, then the scaled centre is
        // added, turned as the child is. With an unrotated body at (10, 0, 0) and a child at (12,
        // 0, 0) with scale 2 and centre (0, 1, 0), this gives (2, 2, 0).
        ps.position = inv * (ct->position() - origin) + ps.rotation * (ps.scale * ps.desc.center);
        d.shapes.push_back(std::move(ps));
        // The object has one material, and the first collider supplies it.
        if (d.shapes.size() == 1) d.material = c.material;
    }
    d.kind = rb.isKinematic ? ObjectKind::Kinematic : ObjectKind::Dynamic;
    d.position = origin;
    d.rotation = rot;
    d.mass = rb.mass;
    d.drag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.useGravity = rb.useGravity;
    d.continuous = rb.collisionDetection == CollisionDetection::Continuous;
    d.sleepLinear = rb.sleepLinearSpeed;
    d.sleepAngular = rb.sleepAngularSpeed;
    return d;
}

// A stand-alone collider: its own static object at its transform.
void MakeStandalone(uint32_t slot) {
    auto& s = PS();
    ColliderRec& r = CRec(slot);
    Collider& c = *r.collider;
    Transform* t = c.transform();
    r.built = BuildOf(c);
    const ObjectDesc d = DescribeStandalone(c);
    // The new object is created while the old one still exists, so their ids differ and the old
    // pairs can be renamed to the new id.
    const uint32_t old = r.object;
    r.object = s.backend->Create(d);
    r.body = -1;
    // The object already has this pose and scale; noting them keeps SyncIn from sending them
    // again.
    r.version = t->version();
    r.scale = t->lossyScale();
    SetOwner(r.object, {slot, 0});
    if (old) DestroyObject(old, r.object);
}

// Collects the colliders a body is made of: its object's and its children's, down to any
// child that has a body of its own.
void Gather(Transform* t, const Rigidbody& rb, std::vector<uint32_t>& out) {
    for (Collider* c : t->gameObject()->GetComponents<Collider>()) {
        const uint32_t slot = PhysicsAccess::Slot(*c);
        if (slot && Compoundable(*c)) out.push_back(slot);
    }
    for (Transform* child : t->children()) {
        // Only a body that is in the world ends the walk. Colliders below one that has not been
        // added still count towards this body.
        if (Rigidbody* other = child->gameObject()->GetComponent<Rigidbody>(); other && other != &rb && UsableBody(other)) continue;
        Gather(child, rb, out);
    }
}

// Makes the body's object anew from the colliders now under it, and serves for the first build and
// for rebuilds alike. Colliders it gains lose their own objects, and those it loses are queued as
// orphans for Prepare to place.
void BuildBody(uint32_t slot) {
    auto& s = PS();
    BodyRec& r = BRec(slot);
    Rigidbody& rb = *r.body;
    Transform* t = rb.transform();

    // Motion lives in the backend object, so it is read before the old one goes and given to the
    // new one; otherwise each rebuild would stop the body.
    Vector3 v(0.0f), w(0.0f);
    bool sleeping = false;
    const uint32_t old = r.object;
    if (old) {
        v = s.backend->Velocity(old);
        w = s.backend->AngularVelocity(old);
        sleeping = s.backend->Sleeping(old);
    }
    // Lets go of the old members first, and only those whose record still names this body. The
    // ones gathered again are claimed below.
    for (uint32_t cs : r.colliders)
        if (cs <= s.colliders.size() && CRec(cs).body == static_cast<int>(slot)) CRec(cs).body = -1;
    std::vector<uint32_t> before;
    before.swap(r.colliders);
    Gather(t, rb, r.colliders);
    // Former shapes that no longer belong (made triggers, say) stand alone from now on.
    for (uint32_t cs : before)
        if (std::find(r.colliders.begin(), r.colliders.end(), cs) == r.colliders.end() && cs <= s.colliders.size() &&
            CRec(cs).collider && !CRec(cs).object)
            s.orphans.push_back(cs);

    for (uint32_t cs : r.colliders) {
        ColliderRec& cr = CRec(cs);
        // A collider that stood alone until now would otherwise be in the world twice, once by
        // itself and once inside the body.
        if (cr.object) {
            DestroyObject(cr.object);
            cr.object = 0;
        }
        cr.body = static_cast<int>(slot);
        cr.built = BuildOf(*cr.collider);
    }
    r.built = BuildOf(rb);
    const ObjectDesc d = DescribeBody(r);
    r.object = s.backend->Create(d);
    r.version = t->version();
    SetOwner(r.object, {0, slot});
    if (old) {
        DestroyObject(old, r.object);
        s.backend->SetVelocity(r.object, v);
        s.backend->SetAngularVelocity(r.object, w);
        if (sleeping) s.backend->SetSleeping(r.object, true);
    }
}

void SyncIn() {
    auto& s = PS();
    for (uint32_t slot = 1; slot <= s.bodies.size(); ++slot) {
        BodyRec& r = BRec(slot);
        if (!r.body || !r.object) continue;
        Transform* t = r.body->transform();
        // Skips bodies that have not moved since the last sync. SyncOut notes the version after
        // writing a pose, so the simulation's own moves are not sent back as if the game had made
        // them.
        if (t->version() == r.version) continue;
        s.backend->SetPose(r.object, t->position(), t->rotation());
        r.version = t->version();
    }
    for (uint32_t slot = 1; slot <= s.colliders.size(); ++slot) {
        ColliderRec& r = CRec(slot);
        // Colliders that are part of a body have no object of their own and are passed over here.
        if (!r.collider || !r.object) continue;
        Transform* t = r.collider->transform();
        if (t->version() == r.version) continue;
        // The scale is built into the shape, so a new scale needs a new object, while a move or
        // turn only needs a new pose.
        if (t->lossyScale() != r.scale) {
            MakeStandalone(slot);
            continue;
        }
        s.backend->SetPose(r.object, t->position(), t->rotation());
        r.version = t->version();
    }
}

void SyncOut() {
    auto& s = PS();
    Vector3 p(0.0f);
    Quaternion q(1.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t slot = 1; slot <= s.bodies.size(); ++slot) {
        BodyRec& r = BRec(slot);
        // Kinematic bodies are moved by their transforms, so nothing is read back for them.
        if (!r.body || !r.object || r.body->isKinematic) continue;
        if (!s.backend->ReadPose(r.object, p, q)) continue;
        Transform* t = r.body->transform();
        t->SetPositionAndRotation(p, q);
        r.version = t->version();
    }
}

// Finds the collider and body behind an object id. The object stands for the whole body, so its
// first collider represents it in events; a body without colliders leaves that side empty.
EventSide SideOf(uint32_t id) {
    EventSide side;
    const Owner* o = OwnerOf(id);
    if (!o) return side;
    if (o->collider) {
        side.collider = CRec(o->collider).collider;
        side.body = side.collider ? side.collider->attachedRigidbody() : nullptr;
    } else if (o->body) {
        BodyRec& b = BRec(o->body);
        side.body = b.body;
        if (!b.colliders.empty()) side.collider = CRec(b.colliders.front()).collider;
    }
    return side;
}

// Asked again before each delivery, because an earlier callback may have destroyed the collider or
// taken it out of the world.
bool Gone(const EventSide& side) {
    Collider* c = side.collider.get();
    return !c || c->IsDestroying() || c->gameObject()->IsDestroying() || !PhysicsAccess::Slot(*c);
}

// Calls f on the object's active, enabled behaviours that are also listeners. The size is read
// anew on each pass, so components added by a callback are reached too.
template <class F>
void Deliver(GameObject* go, F&& f) {
    // Index walk: a callback may add components.
    for (size_t i = 0; i < go->components().size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(go->components()[i].get());
        if (!b || b->IsDestroying() || !b->isActiveAndEnabled()) continue;
        if (auto* l = dynamic_cast<PhysicsListener*>(b)) f(*l);
    }
}

// Calls f on every listener of one side: the collider's object, then the body's if other.
template <class F>
void DeliverTo(const EventSide& side, F&& f) {
    if (Gone(side)) return;
    GameObject* first = side.collider->gameObject();
    Deliver(first, f);
    Rigidbody* rb = side.body.get();
    // The first delivery may have destroyed things, so the side is checked again. When the body
    // sits on the collider's own object its listeners have already been called.
    if (rb && rb->gameObject() != first && !rb->gameObject()->IsDestroying() && !Gone(side)) Deliver(rb->gameObject(), f);
}

void Queue(PhysicsEvent::Kind kind, uint32_t a, uint32_t b, const ContactPair* c) {
    PhysicsEvent e;
    e.kind = kind;
    // Sides are looked up now, while the ids still lead to their owners; a callback may rebuild an
    // object and change its id before the event is delivered.
    e.a = SideOf(a);
    e.b = SideOf(b);
    if (c) {
        e.point = c->point;
        e.normalOnB = c->normalOnB;
        e.speed = c->speed;
    }
    if (!e.a.collider || !e.b.collider) return;
    PS().events.push_back(std::move(e));
}

// Walks two key-sorted lists, queueing enters (only in `now`) and exits (only in `before`).
template <class T, class Key>
void Diff(const std::vector<T>& before, const std::vector<T>& now, Key key, PhysicsEvent::Kind enter,
          PhysicsEvent::Kind exit) {
    // With keys 1, 4 before and 4, 6 now: 1 is smaller than 4, so it exits; 4 is in both and
    // raises nothing; then the old list has run out, so 6 enters.
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && key(before[i]).key() < key(now[j]).key())) {
            Queue(exit, key(before[i]).a, key(before[i]).b, nullptr);
            ++i;
        } else if (i == before.size() || key(now[j]).key() < key(before[i]).key()) {
            if constexpr (std::is_same_v<T, ContactPair>)
                Queue(enter, now[j].pair.a, now[j].pair.b, &now[j]);
            else
                Queue(enter, now[j].a, now[j].b, nullptr);
            ++j;
        } else {
            ++i, ++j;
        }
    }
}

void Dispatch() {
    auto& s = PS();
    s.backend->Pairs(s.nextTriggers, s.nextContacts);
    // A step run from inside a callback appends its events after the outer ones.
    if (s.dispatchDepth == 0) s.events.clear();
    const size_t start = s.events.size();
    Diff(s.triggers, s.nextTriggers, [](const ObjectPair& p) { return p; }, PhysicsEvent::Kind::TriggerEnter,
         PhysicsEvent::Kind::TriggerExit);
    Diff(s.contacts, s.nextContacts, [](const ContactPair& c) { return c.pair; }, PhysicsEvent::Kind::CollisionEnter,
         PhysicsEvent::Kind::CollisionExit);
    // The lists are swapped before any callback runs. A nested step then compares with this step's
    // pairs and does not report them again, and objects removed by a callback are dropped from the
    // current lists.
    s.triggers.swap(s.nextTriggers);
    s.contacts.swap(s.nextContacts);
    const size_t end = s.events.size();
    if (start == end) return;

    ++s.dispatchDepth;
    // Index walk: a nested step appends after `end` and handles its own events.
    for (size_t i = start; i < end; ++i) {
        // A copy, because a nested step may add to the list and move its elements while this event
        // is in use.
        const PhysicsEvent e = s.events[i];
        if (Gone(e.a) || Gone(e.b)) continue;
        switch (e.kind) {
        case PhysicsEvent::Kind::TriggerEnter:
            DeliverTo(e.a, [&](PhysicsListener& l) { if (!Gone(e.b)) l.OnTriggerEnter(*e.b.collider); });
            DeliverTo(e.b, [&](PhysicsListener& l) { if (!Gone(e.a)) l.OnTriggerEnter(*e.a.collider); });
            break;
        case PhysicsEvent::Kind::TriggerExit:
            DeliverTo(e.a, [&](PhysicsListener& l) { if (!Gone(e.b)) l.OnTriggerExit(*e.b.collider); });
            DeliverTo(e.b, [&](PhysicsListener& l) { if (!Gone(e.a)) l.OnTriggerExit(*e.a.collider); });
            break;
        case PhysicsEvent::Kind::CollisionEnter: {
            // Each side is told about the other one. The normal is stored for B's surface, so A
            // gets it as it is and B gets it reversed.
            Collision toA{e.b.collider.get(), e.b.body.get(), e.point, e.normalOnB, e.speed};
            DeliverTo(e.a, [&](PhysicsListener& l) { if (!Gone(e.b)) l.OnCollisionEnter(toA); });
            Collision toB{e.a.collider.get(), e.a.body.get(), e.point, -e.normalOnB, e.speed};
            DeliverTo(e.b, [&](PhysicsListener& l) { if (!Gone(e.a)) l.OnCollisionEnter(toB); });
            break;
        }
        case PhysicsEvent::Kind::CollisionExit:
            DeliverTo(e.a, [&](PhysicsListener& l) { if (!Gone(e.b)) l.OnCollisionExit(*e.b.collider); });
            DeliverTo(e.b, [&](PhysicsListener& l) { if (!Gone(e.a)) l.OnCollisionExit(*e.a.collider); });
            break;
        }
    }
    --s.dispatchDepth;
    // Only the outermost dispatch may empty the list, as an outer walk still reads its own events
    // by index.
    if (s.dispatchDepth == 0) s.events.clear();
}

} // namespace

PhysicsState& PS() {
    static PhysicsState s;
    return s;
}

// Does nothing if the collider was added before. The slot is written before the build because
// Gather leaves out colliders without one.
void AddCollider(Collider& c) {
    auto& s = PS();
    if (PhysicsAccess::Slot(c)) return;
    EnsureWorld();
    const uint32_t slot = Allocate(s.colliders, s.freeColliders);
    CRec(slot) = ColliderRec{&c};
    PhysicsAccess::Slot(c) = slot;
    ++s.live;
    Rigidbody* rb = c.attachedRigidbody();
    if (Compoundable(c) && UsableBody(rb))
        BuildBody(PhysicsAccess::Slot(*rb));
    else
        MakeStandalone(slot);
}

void RemoveCollider(Collider& c) {
    auto& s = PS();
    const uint32_t slot = PhysicsAccess::Slot(c);
    if (!slot) return;
    // Works from a copy, as the record is cleared at once. With the slot at 0, the body rebuild
    // below can no longer gather this collider.
    ColliderRec r = CRec(slot);
    PhysicsAccess::Slot(c) = 0;
    CRec(slot) = ColliderRec{};
    s.freeColliders.push_back(slot);
    // The slot can be handed out again, so it must not stay queued for its former collider.
    std::erase(s.orphans, slot);
    --s.live;
    if (r.object) DestroyObject(r.object);
    if (r.body >= 0) {
        BodyRec& b = BRec(static_cast<uint32_t>(r.body));
        std::erase(b.colliders, slot);
        // The rest of the body stays, rebuilt without this shape (unless it goes too).
        if (b.body && !b.body->IsDestroying() && !b.body->gameObject()->IsDestroying()) BuildBody(static_cast<uint32_t>(r.body));
    }
    TearDown();
}

void AddBody(Rigidbody& rb) {
    auto& s = PS();
    if (PhysicsAccess::Slot(rb)) return;
    EnsureWorld();
    const uint32_t slot = Allocate(s.bodies, s.freeBodies);
    BRec(slot) = BodyRec{&rb};
    PhysicsAccess::Slot(rb) = slot;
    ++s.live;
    // Gathers colliders already in the world too, which brings stand-alone ones under this object
    // into the body.
    BuildBody(slot);
}

void RemoveBody(Rigidbody& rb) {
    auto& s = PS();
    const uint32_t slot = PhysicsAccess::Slot(rb);
    if (!slot) return;
    BodyRec r = std::move(BRec(slot));
    PhysicsAccess::Slot(rb) = 0;
    BRec(slot) = BodyRec{};
    s.freeBodies.push_back(slot);
    --s.live;
    DestroyObject(r.object);
    // Its colliders stay in the world as static ones, from the next step or query on.
    for (uint32_t cs : r.colliders) {
        // Passes over colliders whose record names another body by now.
        if (cs > s.colliders.size() || CRec(cs).body != static_cast<int>(slot)) continue;
        CRec(cs).body = -1;
        s.orphans.push_back(cs);
    }
    TearDown();
}

// Rebuilds without asking whether anything changed, so it also picks up edits made inside a mesh,
// which the comparison in Prepare does not see.
void RebuildCollider(Collider& c) {
    const uint32_t slot = PhysicsAccess::Slot(c);
    if (!slot) return;
    ColliderRec& r = CRec(slot);
    if (r.body >= 0)
        BuildBody(static_cast<uint32_t>(r.body));
    else
        MakeStandalone(slot);
}

void RebuildBody(Rigidbody& rb) {
    if (const uint32_t slot = PhysicsAccess::Slot(rb)) BuildBody(slot);
}

// Brings the backend up to date before a step or a snapshot: changed colliders first, then changed
// bodies, then orphans, and moved transforms last, when the objects are final.
void Prepare() {
    auto& s = PS();
    if (!s.backend) return;
    // Fields changed since the build (a size set after AddComponent, a body made
    // kinematic): rebuild. Triggers or concave meshes that became compoundable, or the
    // reverse, move between their body and a stand-alone object here too.
    for (uint32_t slot = 1; slot <= s.colliders.size(); ++slot) {
        ColliderRec& r = CRec(slot);
        if (!r.collider || !Changed(r.built, *r.collider)) continue;
        Rigidbody* rb = r.collider->attachedRigidbody();
        const bool inBody = Compoundable(*r.collider) && UsableBody(rb);
        if (r.body >= 0) {
            const auto body = static_cast<uint32_t>(r.body);
            BuildBody(body); // leaves this one to the orphans when it no longer belongs
        } else if (inBody) {
            BuildBody(PhysicsAccess::Slot(*rb));
        } else {
            MakeStandalone(slot);
        }
    }
    for (uint32_t slot = 1; slot <= s.bodies.size(); ++slot) {
        BodyRec& r = BRec(slot);
        // A body already rebuilt by the collider pass has fresh settings on record and is not
        // built a second time.
        if (r.body && !(r.built == BuildOf(*r.body))) BuildBody(slot);
    }
    if (!s.orphans.empty()) {
        // Index walk: MakeStandalone never adds orphans.
        for (size_t i = 0; i < s.orphans.size(); ++i) {
            const uint32_t cs = s.orphans[i];
            ColliderRec& r = CRec(cs);
            // Skips orphans that have found a place since they were queued, for instance because
            // an earlier one in this list led to a rebuild of their body.
            if (!r.collider || r.object || r.body >= 0) continue;
            if (Rigidbody* rb = r.collider->attachedRigidbody(); Compoundable(*r.collider) && UsableBody(rb))
                BuildBody(PhysicsAccess::Slot(*rb));
            else
                MakeStandalone(cs);
        }
        s.orphans.clear();
    }
    SyncIn();
}

// Poses are written back before events go out, so listeners see the transforms this step produced.
// The last call removes the world if callbacks took everything out of it.
void StepWorld(float seconds) {
    auto& s = PS();
    if (!s.backend) return;
    Prepare();
    s.backend->Step(seconds);
    SyncOut();
    Dispatch();
    TearDown();
}

// Describes the objects in the order of their ids, after the same preparation a step makes. Ids of
// destroyed objects have no owner and are left out.
std::vector<ObjectDesc> SnapshotObjects() {
    std::vector<ObjectDesc> out;
    auto& s = PS();
    if (!s.backend) return out;
    Prepare();
    for (uint32_t id = 1; id <= s.owners.size(); ++id) {
        const Owner& o = s.owners[id - 1];
        if (o.collider)
            out.push_back(DescribeStandalone(*CRec(o.collider).collider));
        else if (o.body)
            out.push_back(DescribeBody(BRec(o.body)));
    }
    return out;
}

// Returns 0 for a collider that has no object. The child number is set only when the body has more
// than one collider; a stand-alone collider or a body's only one leaves it at -1.
uint32_t ObjectOf(const Collider& c, int& child) {
    child = -1;
    const uint32_t slot = PhysicsAccess::Slot(const_cast<Collider&>(c));
    if (!slot) return 0;
    const ColliderRec& r = CRec(slot);
    if (r.object) return r.object;
    if (r.body < 0) return 0;
    const BodyRec& b = BRec(static_cast<uint32_t>(r.body));
    if (b.colliders.size() > 1) child = static_cast<int>(std::find(b.colliders.begin(), b.colliders.end(), slot) - b.colliders.begin());
    return b.object;
}

uint32_t ObjectOf(const Rigidbody& rb) {
    const uint32_t slot = PhysicsAccess::Slot(const_cast<Rigidbody&>(rb));
    return slot ? BRec(slot).object : 0;
}

Collider* ColliderOf(const BackendHit& hit) {
    const Owner* o = OwnerOf(hit.object);
    if (!o) return nullptr;
    if (o->collider) return CRec(o->collider).collider;
    if (!o->body) return nullptr;
    const BodyRec& b = BRec(o->body);
    if (b.colliders.empty()) return nullptr;
    // A child number that is missing or out of range falls back to the first collider.
    const size_t i = hit.child >= 0 && static_cast<size_t>(hit.child) < b.colliders.size() ? static_cast<size_t>(hit.child) : 0;
    return CRec(b.colliders[i]).collider;
}

// Point, normal, distance and collider are filled for any hit. The triangle index and texture
// coordinate are added only for concave meshes, and each check below returns with what has been
// filled so far.
void FillHit(const BackendHit& in, Collider* collider, RaycastHit& out) {
    out = RaycastHit{};
    out.point = in.point;
    out.normal = in.normal;
    out.distance = in.distance;
    out.collider = collider;
    auto* mc = dynamic_cast<MeshCollider*>(collider);
    if (!mc || mc->convex || !mc->mesh || in.triangle < 0) return;
    const CollisionMesh& m = *mc->mesh;
    const size_t base = static_cast<size_t>(in.triangle) * 3;
    if (base + 2 >= m.indices.size()) return;
    out.triangleIndex = in.triangle;
    const uint32_t i0 = m.indices[base], i1 = m.indices[base + 1], i2 = m.indices[base + 2];
    // Needs one uv for each position and corner indices within range; otherwise the texture
    // coordinate keeps its default.
    if (m.uvs.size() != m.positions.size() || std::max({i0, i1, i2}) >= m.positions.size()) return;
    // Barycentric weights of the hit in the collider's local space.
    const Vector3 p = collider->transform()->InverseTransformPoint(in.point) - collider->center;
    const Vector3 a = m.positions[i0], b = m.positions[i1], c = m.positions[i2];
    const Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    // The value is the squared length of the cross product of the two edges, so near zero the
    // triangle has no area and dividing would blow up. The first corner's uv is used instead.
    if (std::fabs(denom) < 1e-20f) {
        out.textureCoord = m.uvs[i0];
        return;
    }
    // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) and p = (0.25, 0.5, 0), d00 and d11 are 1
    // and d01 is 0, so v = 0.25, w = 0.5 and u = 0.25. The three weights add up to 1.
    const float v = (d11 * d20 - d01 * d21) / denom;
    const float w = (d00 * d21 - d01 * d20) / denom;
    const float u = 1.0f - v - w;
    out.textureCoord = m.uvs[i0] * u + m.uvs[i1] * v + m.uvs[i2] * w;
}

} // namespace eng::detail
