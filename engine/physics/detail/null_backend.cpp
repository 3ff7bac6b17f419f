// The null backend: objects keep the poses and velocities they are given; nothing moves,
// touches or is hit. For tests of code that carries physics components but needs none.
#include <algorithm>
#include <vector>

#include "engine/physics/detail/backend.h"

namespace eng::detail {

namespace {

// Keeps objects in a list that only grows, so an id is not given out twice and a destroyed one
// stays dead. Calls with an unknown or dead id do nothing, or return zero, false or default
// bounds.
class NullBackend final : public PhysicsBackend {
public:
    uint32_t Create(const ObjectDesc& d) override {
        // The values must follow the order of Obj's fields. Velocities start at zero and a
        // negative mass becomes 0.
        objs_.push_back({true, d.kind, d.position, d.rotation, Vector3(0.0f), Vector3(0.0f), std::max(d.mass, 0.0f), false});
        // The size after the insert is the id, so the first object gets 1 and 0 is left to mean
        // none.
        return static_cast<uint32_t>(objs_.size());
    }
    void Destroy(uint32_t id) override {
        if (Obj* o = Get(id)) o->alive = false;
    }
    void SetPose(uint32_t id, Vector3 p, Quaternion q) override {
        if (Obj* o = Get(id)) {
            o->position = p;
            o->rotation = q;
        }
    }
    // False tells SyncOut there is no pose to copy back, so transforms stay where the game put
    // them.
    bool ReadPose(uint32_t, Vector3&, Quaternion&) override { return false; }
    Vector3 Velocity(uint32_t id) const override { return Get(id) ? Get(id)->velocity : Vector3(0.0f); }
    void SetVelocity(uint32_t id, Vector3 v) override {
        if (Obj* o = Get(id)) o->velocity = v;
    }
    Vector3 AngularVelocity(uint32_t id) const override { return Get(id) ? Get(id)->angular : Vector3(0.0f); }
    void SetAngularVelocity(uint32_t id, Vector3 w) override {
        if (Obj* o = Get(id)) o->angular = w;
    }
    void ApplyForce(uint32_t, Vector3, bool) override {}
    void ApplyTorque(uint32_t, Vector3, bool) override {}
    float Mass(uint32_t id) const override { return Get(id) ? Get(id)->mass : 0.0f; }
    bool Sleeping(uint32_t id) const override { return Get(id) && Get(id)->sleeping; }
    void SetSleeping(uint32_t id, bool sleeping) override {
        if (Obj* o = Get(id)) o->sleeping = sleeping;
    }
    Bounds WorldBounds(uint32_t id) const override {
        Bounds b;
        if (const Obj* o = Get(id)) b.center = o->position;
        return b;
    }
    void SetGravity(Vector3) override {}
    void Step(float) override { ++steps_; }
    void Pairs(std::vector<ObjectPair>& triggers, std::vector<ContactPair>& contacts) override {
        // Dispatch passes lists it reuses, still holding an earlier step's pairs; left in place
        // they would count as touching again.
        triggers.clear();
        contacts.clear();
    }
    bool Raycast(Vector3, Vector3, float, const std::function<bool(uint32_t)>&, BackendHit&) override { return false; }
    bool RaycastObject(uint32_t, int, Vector3, Vector3, float, BackendHit&) override { return false; }
    int stepsTaken() const override { return steps_; }

private:
    struct Obj {
        bool alive = false;
        ObjectKind kind = ObjectKind::Static;
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vector3 velocity{0.0f};
        Vector3 angular{0.0f};
        float mass = 0.0f;
        bool sleeping = false;
    };
    // Zero is ruled out before id - 1 is used as an index, where it would wrap around. The pointer
    // holds only until the next Create, which may move the list.
    Obj* Get(uint32_t id) { return id && id <= objs_.size() && objs_[id - 1].alive ? &objs_[id - 1] : nullptr; }
    const Obj* Get(uint32_t id) const { return id && id <= objs_.size() && objs_[id - 1].alive ? &objs_[id - 1] : nullptr; }
    std::vector<Obj> objs_;
    int steps_ = 0;
};

} // namespace

std::unique_ptr<PhysicsBackend> CreateNullBackend() { return std::make_unique<NullBackend>(); }

} // namespace eng::detail
