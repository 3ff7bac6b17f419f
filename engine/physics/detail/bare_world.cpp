/*
 * The constructor turns object descriptions into Bullet shapes and collision objects, and Step
 * advances them with no bookkeeping of its own. Lengths are multiplied by the internal scale on
 * the way in, so gravity and the linear sleep threshold are scaled too. Static objects enter as
 * plain collision objects and the rest as rigid bodies, and a separate list of those bodies lets
 * WakeAll skip the statics.
 */
#include "engine/physics/detail/bare_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/bullet_shapes.h"
#include "engine/physics/detail/physics_world.h"

namespace eng::detail {

// Member order matters: members are destroyed last to first, so objects go before the shapes they
// point to, and the world goes before its solver, broadphase and dispatcher.
struct BareBulletWorld::Impl {
    float k = 1.0f, subStep = 0.01f;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<ShapeStore> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> bodies;
};

BareBulletWorld::BareBulletWorld(const std::vector<ObjectDesc>& objects, float internalScale, float subStep)
    : impl_(std::make_unique<Impl>()) {
    Impl& w = *impl_;
    w.k = internalScale;
    w.subStep = subStep;
    w.world.setGravity(btVector3(0, -9.81f * w.k, 0));
    // Sized once before the loop, so the stores never move while objects hold raw pointers to
    // their root shapes.
    w.shapes.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const ObjectDesc& d = objects[i];
        BuildShape(w.shapes[i], d, w.k);
        const btTransform pose(Bt(d.rotation), Bt(d.position, w.k));
        btCollisionShape* shape = w.shapes[i].root.get();
        if (d.kind == ObjectKind::Static) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape);
            o->setWorldTransform(pose);
            o->setRestitution(d.material.bounciness);
            o->setFriction(d.material.friction);
            if (d.trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            w.world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                       btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            w.objects.push_back(std::move(o));
            continue;
        }
        // Bullet reads mass 0 as immovable, so a dynamic body gets at least 1e-4.
        const float mass = d.kind == ObjectKind::Dynamic ? std::max(d.mass, 1e-4f) : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        body->setRestitution(d.material.bounciness);
        body->setFriction(d.material.friction);
        body->setDamping(1.0f - std::exp(-d.drag), 1.0f - std::exp(-d.angularDrag));
        body->setSleepingThresholds(d.sleepLinear * w.k, d.sleepAngular);
        if (d.continuous) {
            btVector3 mn, mx;
            shape->getAabb(btTransform::getIdentity(), mn, mx);
            const btVector3 half = (mx - mn) * btScalar(0.5);
            const btScalar inner = std::min({half.x(), half.y(), half.z()});
            body->setCcdMotionThreshold(inner * btScalar(0.5));
            body->setCcdSweptSphereRadius(inner * btScalar(0.8));
        }
        w.world.addRigidBody(body.get());
        w.bodies.push_back(body.get());
        w.objects.push_back(std::move(body));
    }
}

BareBulletWorld::~BareBulletWorld() {
    // The world keeps raw pointers, so every object leaves it before the object list is freed.
    for (auto& o : impl_->objects) impl_->world.removeCollisionObject(o.get());
}

void BareBulletWorld::Step(float seconds) {
    // For 0.02 s and a 0.01 s sub-step this gives 2; the small tolerance stops a quotient just
    // above 2 from becoming 3.
    const int n = std::max(1, static_cast<int>(std::ceil(seconds / impl_->subStep - 1e-4f)));
    // The limit of n + 1 leaves room for one more sub-step when rounding has left time in Bullet's
    // accumulator.
    impl_->world.stepSimulation(seconds, n + 1, seconds / static_cast<float>(n));
}

void BareBulletWorld::WakeAll() {
    for (btRigidBody* b : impl_->bodies) b->activate(true);
}

int BareBulletWorld::bodies() const { return static_cast<int>(impl_->bodies.size()); }

} // namespace eng::detail
