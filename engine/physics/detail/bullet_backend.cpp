// The Bullet backend. Everything inside runs at `scale` times world units; a fixed step
// is split into equal sub-steps, each a separate Bullet step, so no interpolation or
// leftover time exists and the same calls give the same poses.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/bullet_shapes.h"

namespace eng::detail {

namespace {

// Contact values of two materials are averaged, so a lively candy still bounces a little
// on dull glass (Bullet multiplies by default: one dull side would kill every bounce).
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    // Bounciness 0.6 against 0 gives 0.3 here, where a product would give 0.
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRolling(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRollingFriction() + b->getRollingFriction()) * btScalar(0.5);
}

// Triangle meshes smooth the normals of contacts on their inner edges, so candies roll
// over the seams of a bottle's wall instead of catching on them and bouncing out.
bool AdjustInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                         const btCollisionObjectWrapper* w1, int part1, int index1) {
    // During a mesh contact the wrapper's shape is the single triangle, while the edge data
    // belongs to the whole mesh, so the owning object's shape is prepared first. Bullet's
    // adjustment expects the triangle's side first, hence the swapped arguments in this branch. It
    // changes the contact point in place, so the return value carries nothing.
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        EnsureInternalEdges(w1->getCollisionObject()->getCollisionShape());
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    } else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        EnsureInternalEdges(w0->getCollisionObject()->getCollisionShape());
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    }
    return false;
}

// One slot of the object table. Assigning a fresh Obj resets it, and because `object` is declared
// before `shape`, that assignment frees the Bullet object before the shape it points to. The
// kinematic poses mean something only while kinematicMoving is set. All transforms, velocities,
// forces and torques here are in internal units; only mass is the same inside and outside.
struct Obj {
    bool alive = false;
    ObjectKind kind = ObjectKind::Static;
    bool trigger = false;
    bool compound = false;
    std::unique_ptr<btCollisionObject> object; // a btRigidBody unless static
    ShapeStore shape;
    btTransform kinematicFrom, kinematicTo;
    bool kinematicMoving = false;
    btVector3 force{0, 0, 0}, torque{0, 0, 0}; // held over every sub-step of a step
    // Velocities at the start of the last two steps: a contact found in a step's collision
    // pass was often first touched (and already bounced) in the step before.
    btVector3 preStepVelocity{0, 0, 0}, earlierVelocity{0, 0, 0};
    btTransform lastRead;
    bool read = false;
    float mass = 0.0f;
};

// An id is a slot index plus one, and the same number is stored as the Bullet object's user index,
// which is how contacts and ray hits find their way back to a slot. Inputs are multiplied by k_ on
// entry and results by invK_ on exit. Between steps, SetPose and ApplyForce only record kinematic
// targets and lasting forces; Step consumes them, and Pairs then reads the manifolds that the step
// left in the dispatcher.
class BulletBackend final : public PhysicsBackend {
public:
    BulletBackend(float scale, float subStep) : k_(scale), invK_(1.0f / scale), subStep_(subStep) {
        // These hooks are Bullet globals, so they apply to every Bullet world in the process, not
        // just this one. Each backend installs the same functions, so creating a second one
        // changes nothing.
        gCalculateCombinedRestitutionCallback = AverageRestitution;
        gCalculateCombinedFrictionCallback = AverageFriction;
        gCalculateCombinedRollingFrictionCallback = AverageRolling;
        gContactAddedCallback = AdjustInternalEdges;
        // Bullet's default pools hold 4,096 contact manifolds and pair algorithms (4 MB);
        // a bottle of candies uses a few hundred, and a pool that runs out grows on the heap.
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
        dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
        broadphase_ = std::make_unique<btDbvtBroadphase>();
        solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
        world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
        world_->setGravity(Bt(Vector3(0.0f, -9.81f, 0.0f), k_));
        objs_.reserve(256);
        bodies_.reserve(256);
    }

    ~BulletBackend() override {
        // Objects must leave the world while it still exists. The slots are declared after world_
        // and would otherwise be freed first, leaving the world with dangling pointers.
        for (uint32_t id = 1; id <= objs_.size(); ++id)
            if (objs_[id - 1].alive) Destroy(id);
    }

    uint32_t Create(const ObjectDesc& d) override {
        uint32_t id = 0;
        // The most recently freed slot is used first. An id kept after Destroy can therefore come
        // to name a different object, so callers must drop it.
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            objs_.emplace_back();
            id = static_cast<uint32_t>(objs_.size());
        }
        // Taken only after the table has grown, since emplace_back may move every slot. For the
        // same reason, no Obj pointer or reference may be kept across a Create.
        Obj& o = objs_[id - 1];
        o = Obj{};
        o.alive = true;
        o.kind = d.kind;
        o.trigger = d.trigger;
        BuildShape(o.shape, d, k_);
        o.compound = o.shape.compound;

        btTransform pose(Bt(d.rotation), Bt(d.position, k_));
        if (d.kind == ObjectKind::Static) {
            o.object = std::make_unique<btCollisionObject>();
            o.object->setCollisionShape(o.shape.root.get());
            o.object->setWorldTransform(pose);
        } else {
            const bool dynamic = d.kind == ObjectKind::Dynamic;
            // Mass 0 means immovable to Bullet, so a dynamic body given 0 is raised to 1e-4 and
            // still falls. Kinematic bodies need exactly 0.
            o.mass = dynamic ? std::max(d.mass, 1e-4f) : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (dynamic) o.shape.root->calculateLocalInertia(o.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(o.mass, nullptr, o.shape.root.get(), inertia);
            info.m_startWorldTransform = pose;
            auto body = std::make_unique<btRigidBody>(info);
            if (!dynamic) {
                body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                // Bullet skips sleeping bodies when it derives a kinematic body's velocity from
                // its change of pose, so these are never allowed to sleep.
                body->setActivationState(DISABLE_DEACTIVATION);
            } else {
                // Bullet damps by (1 − c)^t; a drag d per second is c = 1 − e^(−d).
                body->setDamping(1.0f - std::exp(-std::max(d.drag, 0.0f)), 1.0f - std::exp(-std::max(d.angularDrag, 0.0f)));
                // The linear threshold is a speed and scales with length; the angular one is in
                // radians per second, which does not depend on scale.
                body->setSleepingThresholds(d.sleepLinear * k_, d.sleepAngular);
                if (d.continuous) {
                    btVector3 mn, mx;
                    o.shape.root->getAabb(btTransform::getIdentity(), mn, mx);
                    const btVector3 half = (mx - mn) * btScalar(0.5);
                    // The sweep is sized by the thinnest half extent. With half extents 0.5, 0.2
                    // and 0.3, inner is 0.2: the sweep starts once a sub-step moves the body more
                    // than 0.1 and uses a sphere of radius 0.16, which fits inside the box.
                    const btScalar inner = std::min({half.x(), half.y(), half.z()});
                    body->setCcdMotionThreshold(inner * btScalar(0.5));
                    body->setCcdSweptSphereRadius(inner * btScalar(0.8));
                }
            }
            o.object = std::move(body);
        }
        o.object->setRestitution(d.material.bounciness);
        o.object->setFriction(d.material.friction);
        // Rolling friction times the normal force gives a torque, so it behaves like a length and
        // is scaled; sliding friction is a pure ratio and is not.
        o.object->setRollingFriction(d.material.rollingFriction * k_);
        o.object->setUserIndex(static_cast<int>(id));
        if (d.trigger) o.object->setCollisionFlags(o.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet calls the contact-added hook only for objects carrying this flag, so without it
        // AdjustInternalEdges would not run for meshes.
        if (o.shape.mesh)
            o.object->setCollisionFlags(o.object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);

        if (d.kind == ObjectKind::Static) {
            // Statics are masked out against each other, so overlapping scenery makes no pairs. It
            // also means a static trigger does not report static objects.
            world_->addCollisionObject(o.object.get(), btBroadphaseProxy::StaticFilter,
                                       btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        } else {
            auto* body = btRigidBody::upcast(o.object.get());
            world_->addRigidBody(body);
            if (d.kind == ObjectKind::Dynamic && !d.useGravity) {
                // This has to follow addRigidBody, which hands the world's gravity to the body.
                // The flag keeps later gravity changes away, and the explicit zero removes what
                // was just assigned.
                body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(btVector3(0, 0, 0));
            }
            bodies_.push_back(id);
        }
        o.lastRead = pose;
        return id;
    }

    void Destroy(uint32_t id) override {
        // An unknown or already destroyed id is ignored, so destroying twice in a row does nothing
        // the second time.
        Obj* o = Get(id);
        if (!o) return;
        if (auto* body = btRigidBody::upcast(o->object.get()))
            world_->removeRigidBody(body);
        else
            world_->removeCollisionObject(o->object.get());
        // Step and SetGravity use each listed id without checking that it is alive, so the id must
        // leave the list before its slot is emptied.
        std::erase(bodies_, id);
        *o = Obj{};
        free_.push_back(id);
    }

    void SetPose(uint32_t id, Vector3 position, Quaternion rotation) override {
        Obj* o = Get(id);
        if (!o) return;
        btTransform t(Bt(rotation), Bt(position, k_));
        switch (o->kind) {
        case ObjectKind::Static:
            o->object->setWorldTransform(t);
            // The interpolation pose is set along with the real one so that Bullet keeps no trace
            // of the old place.
            o->object->setInterpolationWorldTransform(t);
            world_->updateSingleAabb(o->object.get()); // ray casts before the next step see it there
            break;
        case ObjectKind::Kinematic:
            // The body stays where it is until Step, and ray casts before then still see the old
            // pose. Calling this twice before a step keeps the same start, and the last target
            // wins.
            o->kinematicFrom = o->object->getWorldTransform();
            o->kinematicTo = t;
            o->kinematicMoving = true;
            break;
        case ObjectKind::Dynamic:
            o->object->setWorldTransform(t);
            o->object->setInterpolationWorldTransform(t);
            o->object->activate(true);
            world_->updateSingleAabb(o->object.get());
            // The caller already knows the pose it has just set, so a later ReadPose does not
            // report it as movement, unless the body has never been read.
            o->lastRead = t;
            break;
        }
    }

    bool ReadPose(uint32_t id, Vector3& position, Quaternion& rotation) override {
        Obj* o = Get(id);
        if (!o || o->kind != ObjectKind::Dynamic) return false;
        const btTransform& t = o->object->getWorldTransform();
        // Exact comparison is intended: a resting body's transform is not rewritten, so its
        // numbers stay identical. The read flag makes the first call succeed even if the body has
        // not moved since creation.
        if (o->read && t.getOrigin() == o->lastRead.getOrigin() && t.getRotation() == o->lastRead.getRotation()) return false;
        o->read = true;
        o->lastRead = t;
        position = Eng(t.getOrigin(), invK_);
        rotation = Eng(t.getRotation());
        return true;
    }

    Vector3 Velocity(uint32_t id) const override {
        const btRigidBody* b = Body(id);
        return b ? Eng(b->getLinearVelocity(), invK_) : Vector3(0.0f);
    }
    void SetVelocity(uint32_t id, Vector3 v) override {
        if (btRigidBody* b = Body(id); b && !b->isKinematicObject()) {
            b->setLinearVelocity(Bt(v, k_));
            // Bullet does not wake a body when its velocity is set, and a sleeping one would
            // ignore it. Setting zero leaves a sleeper asleep.
            if (v != Vector3(0.0f)) b->activate(true);
        }
    }
    Vector3 AngularVelocity(uint32_t id) const override {
        const btRigidBody* b = Body(id);
        return b ? Eng(b->getAngularVelocity()) : Vector3(0.0f);
    }
    void SetAngularVelocity(uint32_t id, Vector3 w) override {
        if (btRigidBody* b = Body(id); b && !b->isKinematicObject()) {
            b->setAngularVelocity(Bt(w));
            if (w != Vector3(0.0f)) b->activate(true);
        }
    }
    void ApplyForce(uint32_t id, Vector3 f, bool impulse) override {
        btRigidBody* b = Body(id);
        if (!b || b->isKinematicObject()) return;
        // Bullet ignores forces on sleeping bodies, so the body is woken first. An impulse changes
        // the velocity at once, while forces add up in the slot until the next Step. Mass is not
        // scaled, so scaling the force by k_ scales the acceleration as well.
        b->activate(true);
        if (impulse)
            b->applyCentralImpulse(Bt(f, k_));
        else
            objs_[id - 1].force += Bt(f, k_);
    }
    void ApplyTorque(uint32_t id, Vector3 t, bool impulse) override {
        btRigidBody* b = Body(id);
        if (!b || b->isKinematicObject()) return;
        b->activate(true);
        // Torque scales with length squared: inertia inside is k² larger.
        if (impulse)
            b->applyTorqueImpulse(Bt(t, k_ * k_));
        else
            objs_[id - 1].torque += Bt(t, k_ * k_);
    }
    float Mass(uint32_t id) const override {
        const Obj* o = Get(id);
        return o ? o->mass : 0.0f;
    }
    bool Sleeping(uint32_t id) const override {
        const btRigidBody* b = Body(id);
        return b && b->getActivationState() == ISLAND_SLEEPING;
    }
    void SetSleeping(uint32_t id, bool sleeping) override {
        btRigidBody* b = Body(id);
        if (!b || b->isKinematicObject()) return;
        if (sleeping) {
            // The velocities are cleared so that the body does not resume its old motion when
            // something wakes it.
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->setActivationState(ISLAND_SLEEPING);
        } else {
            b->activate(true);
        }
    }
    Bounds WorldBounds(uint32_t id) const override {
        Bounds out;
        const Obj* o = Get(id);
        if (!o) return out;
        btVector3 mn, mx;
        o->shape.root->getAabb(o->object->getWorldTransform(), mn, mx);
        out.SetMinMax(Eng(mn, invK_), Eng(mx, invK_));
        return out;
    }

    void SetGravity(Vector3 g) override {
        world_->setGravity(Bt(g, k_));
        // Bullet's own setGravity passes the new value only to active bodies. This loop also
        // reaches the sleeping ones, which would otherwise wake up with the old gravity.
        for (uint32_t id : bodies_) {
            auto* b = btRigidBody::upcast(objs_[id - 1].object.get());
            if (!(b->getFlags() & BT_DISABLE_WORLD_GRAVITY)) b->setGravity(world_->getGravity());
        }
    }

    void Step(float seconds) override {
        if (seconds <= 0.0f) return;
        // The step is cut into equal parts no longer than subStep_, give or take the tolerance:
        // 0.02 s with 0.005 s gives 4 parts of 0.005, and 0.012 s gives 3 of 0.004. Subtracting
        // 1e-4 keeps a quotient of 4.00001 from becoming 5.
        const int n = std::max(1, static_cast<int>(std::ceil(seconds / subStep_ - 1e-4f)));
        const btScalar dt = seconds / static_cast<btScalar>(n);
        for (uint32_t id : bodies_) {
            Obj& o = objs_[id - 1];
            if (o.kind != ObjectKind::Dynamic) continue;
            // The older value must be shifted before it is overwritten. Both are taken once per
            // Step, not per sub-step, so they hold the speeds before any bounce within this step.
            o.earlierVelocity = o.preStepVelocity;
            o.preStepVelocity = btRigidBody::upcast(o.object.get())->getLinearVelocity();
        }
        for (int i = 0; i < n; ++i) {
            // With n = 4 the fractions are 0.25, 0.5, 0.75 and 1, so a kinematic body lands on its
            // target in the last sub-step. Moving it in parts gives it a steady velocity to push
            // others with, where one jump would give a burst in a single sub-step.
            const btScalar f = static_cast<btScalar>(i + 1) / static_cast<btScalar>(n);
            for (uint32_t id : bodies_) {
                Obj& o = objs_[id - 1];
                auto* b = btRigidBody::upcast(o.object.get());
                if (o.kind == ObjectKind::Kinematic && o.kinematicMoving) {
                    btTransform t;
                    t.setOrigin(o.kinematicFrom.getOrigin().lerp(o.kinematicTo.getOrigin(), f));
                    t.setRotation(o.kinematicFrom.getRotation().slerp(o.kinematicTo.getRotation(), f));
                    b->setWorldTransform(t);
                } else if (o.kind == ObjectKind::Dynamic && (!o.force.isZero() || !o.torque.isZero())) {
                    // Bullet clears applied forces at the end of each stepSimulation call, so they
                    // are given again for every sub-step to act over the whole step.
                    b->applyCentralForce(o.force);
                    b->applyTorque(o.torque);
                }
            }
            // With zero as the maximum number of sub-steps, Bullet runs exactly one step of length
            // dt and carries no time over.
            world_->stepSimulation(dt, 0, dt);
        }
        for (uint32_t id : bodies_) {
            Obj& o = objs_[id - 1];
            // Forces last for one Step; a lasting push has to be applied again before each one. A
            // kinematic body without a new target now stands still.
            o.force.setZero();
            o.torque.setZero();
            o.kinematicMoving = false;
        }
        ++steps_;
    }

    // Works from Bullet's current manifolds, so the lists describe the latest step. Each manifold
    // is reduced to its deepest point and then filed as a trigger overlap or a contact. Sorting by
    // key makes the order independent of Bullet's manifold order and brings duplicates together
    // for std::unique, which compares neighbours only.
    void Pairs(std::vector<ObjectPair>& triggers, std::vector<ContactPair>& contacts) override {
        triggers.clear();
        contacts.clear();
        const int n = dispatcher_->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const auto a = static_cast<uint32_t>(m->getBody0()->getUserIndex());
            const auto b = static_cast<uint32_t>(m->getBody1()->getUserIndex());
            const Obj* oa = Get(a);
            const Obj* ob = Get(b);
            if (!oa || !ob) continue;
            // The distance is negative when the shapes overlap, so the smallest value is the
            // deepest point.
            int deepest = 0;
            for (int p = 1; p < points; ++p)
                if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = p;
            const btManifoldPoint& cp = m->getContactPoint(deepest);
            if (oa->trigger || ob->trigger) {
                if (oa->trigger && ob->trigger) continue;
                // Manifolds also keep points that are close but still apart, and those do not
                // count as being inside a trigger. Solid contacts get the small kTouch allowance
                // below, because resting bodies may hover slightly apart.
                if (cp.getDistance() > 0) continue;
                triggers.push_back(oa->trigger ? ObjectPair{a, b} : ObjectPair{b, a});
                continue;
            }
            if (cp.getDistance() > kTouch * k_) continue;
            ContactPair c;
            const bool swap = a > b;
            c.pair = swap ? ObjectPair{b, a} : ObjectPair{a, b};
            c.point = Eng(cp.getPositionWorldOnB(), invK_);
            // Bullet's normal points from its body 1 towards body 0. When the ids are swapped to
            // put the lower first, the normal is flipped so that it still points from pair.b
            // towards pair.a.
            c.normalOnB = Eng(cp.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            const btVector3 rel = oa->preStepVelocity - ob->preStepVelocity;
            const btVector3 relEarlier = oa->earlierVelocity - ob->earlierVelocity;
            // Only the part of the relative velocity along the normal counts, so sliding adds
            // nothing. At scale 10, a body falling at 3 units per second onto a floor has an inner
            // velocity of -30 along the normal, which is reported as 3. The larger of the two
            // steps is taken because the newer velocity may already be the one after the bounce.
            c.speed = std::max(std::fabs(static_cast<float>(rel.dot(cp.m_normalWorldOnB))),
                               std::fabs(static_cast<float>(relEarlier.dot(cp.m_normalWorldOnB)))) * invK_;
            contacts.push_back(c);
        }
        std::sort(triggers.begin(), triggers.end(), [](const ObjectPair& x, const ObjectPair& y) { return x.key() < y.key(); });
        // One pair may have several manifolds (compound children): keep one.
        triggers.erase(std::unique(triggers.begin(), triggers.end(),
                                   [](const ObjectPair& x, const ObjectPair& y) { return x.key() == y.key(); }),
                       triggers.end());
        std::sort(contacts.begin(), contacts.end(),
                  [](const ContactPair& x, const ContactPair& y) { return x.pair.key() < y.pair.key(); });
        contacts.erase(std::unique(contacts.begin(), contacts.end(),
                                   [](const ContactPair& x, const ContactPair& y) { return x.pair.key() == y.pair.key(); }),
                       contacts.end());
    }

    bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, const std::function<bool(uint32_t)>& accept,
                 BackendHit& hit) override {
        // An infinite distance would turn the zero components of dir into NaN when multiplied.
        // Fill has to receive this shortened value as well, since the hit fraction refers to the
        // ray actually cast.
        maxDistance = std::min(maxDistance, kMaxRay);
        const btVector3 from = Bt(origin, k_), to = Bt(origin + dir * maxDistance, k_);
        RayCallback cb(from, to, &accept);
        world_->rayTest(from, to, cb);
        return Fill(cb, maxDistance, hit);
    }

    bool RaycastObject(uint32_t id, int child, Vector3 origin, Vector3 dir, float maxDistance, BackendHit& hit) override {
        Obj* o = Get(id);
        if (!o) return false;
        maxDistance = std::min(maxDistance, kMaxRay);
        const btVector3 from = Bt(origin, k_), to = Bt(origin + dir * maxDistance, k_);
        // No filter is needed: rayTestSingle tests the given object directly and does not ask
        // needsCollision.
        RayCallback cb(from, to, nullptr);
        const btCollisionShape* shape = o->shape.root.get();
        btTransform pose = o->object->getWorldTransform();
        if (o->compound && child >= 0) {
            auto* compound = static_cast<btCompoundShape*>(o->shape.root.get());
            if (child >= compound->getNumChildShapes()) return false;
            shape = compound->getChildShape(child);
            // A child's transform is relative to the compound, so it is applied after the object's
            // pose to place the child in the world.
            pose = pose * compound->getChildTransform(child);
        }
        btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
        btCollisionWorld::rayTestSingle(fromT, toT, o->object.get(), shape, pose, cb);
        if (!Fill(cb, maxDistance, hit)) return false;
        if (o->compound && child >= 0) {
            // When a child is tested alone, the index from Bullet no longer says which child it
            // was, so what Fill stored is replaced by the child asked for.
            hit.child = child;
            hit.triangle = -1;
        }
        return true;
    }

    int stepsTaken() const override { return steps_; }

private:
    static constexpr float kMaxRay = 1e4f;  // world units; longer rays are cut there
    static constexpr float kTouch = 0.002f; // world units: contacts closer than this touch

    // Keeps the closest hit and adds the indices that Bullet's own callback drops. It stores the
    // address of the caller's filter, so it must not outlive the cast. The filter runs in
    // needsCollision, before the shape is tested, so a rejected object cannot hide one behind it.
    struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
        RayCallback(const btVector3& from, const btVector3& to, const std::function<bool(uint32_t)>* accept)
            : ClosestRayResultCallback(from, to), accept_(accept) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            if (!accept_) return true;
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return (*accept_)(static_cast<uint32_t>(obj->getUserIndex()));
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // The shape info may be a temporary of Bullet's, so its values are copied out instead
            // of the pointer. Hits arrive only when they are nearer than the last, so the values
            // left at the end belong to the closest one.
            shapePart = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
            index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        const std::function<bool(uint32_t)>* accept_;
        int shapePart = -1;
        int index = -1;
    };

    // Returns false without touching `hit` when nothing was struck, so the caller's value survives
    // a miss.
    bool Fill(const RayCallback& cb, float maxDistance, BackendHit& hit) const {
        if (!cb.hasHit()) return false;
        const auto id = static_cast<uint32_t>(cb.m_collisionObject->getUserIndex());
        const Obj* o = Get(id);
        if (!o) return false;
        hit = BackendHit{};
        hit.object = id;
        hit.point = Eng(cb.m_hitPointWorld, invK_);
        hit.normal = glm::normalize(Eng(cb.m_hitNormalWorld));
        // The fraction runs along the whole ray, so 0.25 of a 20 unit ray is 5. This is a true
        // distance only because dir is normalised.
        hit.distance = cb.m_closestHitFraction * maxDistance;
        // The same reported index is stored as a child for a compound and as a triangle for a
        // plain mesh; other shapes leave both at -1.
        if (o->compound)
            hit.child = cb.index;
        else if (o->shape.mesh)
            hit.triangle = cb.index;
        return true;
    }

    // The single check for ids coming from outside: zero, out of range and destroyed all give
    // null, which callers treat as nothing to do. The pointer is good only until the next Create
    // or Destroy.
    Obj* Get(uint32_t id) {
        if (id == 0 || id > objs_.size() || !objs_[id - 1].alive) return nullptr;
        return &objs_[id - 1];
    }
    const Obj* Get(uint32_t id) const {
        if (id == 0 || id > objs_.size() || !objs_[id - 1].alive) return nullptr;
        return &objs_[id - 1];
    }
    btRigidBody* Body(uint32_t id) {
        Obj* o = Get(id);
        // Statics are plain collision objects, so upcast gives null for them, and the velocity,
        // force and sleep calls fall through to zero, false or no effect.
        return o ? btRigidBody::upcast(o->object.get()) : nullptr;
    }
    const btRigidBody* Body(uint32_t id) const {
        const Obj* o = Get(id);
        return o ? btRigidBody::upcast(o->object.get()) : nullptr;
    }

    float k_, invK_, subStep_;
    // Each of these holds raw pointers to ones declared above it. Destruction runs from the bottom
    // up, so the world goes before the parts it uses; keep this order.
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<Obj> objs_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> bodies_; // kinematic and dynamic ids, in creation order
    int steps_ = 0;
};

} // namespace

std::unique_ptr<PhysicsBackend> CreateBulletBackend(float internalScale, float subStep) {
    return std::make_unique<BulletBackend>(internalScale, subStep);
}

} // namespace eng::detail
