// Physics: falling and resting, triggers once per body, collider and world ray casts
// (texture coordinates, layers, triggers), removal inside callbacks, static colliders left
// by a removed body, kinematic pushes, seeded determinism, the null backend, and a glass
// of lathe profile that holds 35 candies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/meshgen/meshgen.h"
#include "tests/engine/particles_alloc.h"

using namespace eng;

namespace {

// Each test runs between its own Init and Shutdown, so a test may leave its objects behind without
// cleaning up. Raw component pointers taken in a test are good only until TearDown.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Init({}); }
    void TearDown() override { Engine::Shutdown(); }
    // Turns seconds into whole frames at 60 a second: 0.3 becomes 18. Rounding rather than
    // truncating keeps a float product just under a whole number from losing a frame.
    static void Seconds(float s) { Engine::RunFrames(static_cast<int>(std::lround(s * 60.0f))); }
};

// Builds a slab 1 m thick whose centre sits half a metre below top, so its upper face lies exactly
// at top. The collider is returned so that a test can change its material or hang a listener on
// its object.
BoxCollider* Floor(float top = 0.0f) {
    auto* go = GameObject::Create("floor");
    go->transform()->SetPosition({0.0f, top - 0.5f, 0.0f});
    auto* box = go->AddComponent<BoxCollider>();
    box->size = {20.0f, 1.0f, 20.0f};
    return box;
}

// The sphere gets its radius and bounce before the Rigidbody is added. A ball that has fallen 1 m
// moves about 0.07 m a frame, more than its default radius, hence the continuous detection against
// thin walls.
Rigidbody* Ball(Vector3 at, float radius = 0.05f, float bounce = 0.0f, Transform* parent = nullptr) {
    auto* go = GameObject::Create("ball", parent);
    go->transform()->SetPosition(at);
    auto* c = go->AddComponent<SphereCollider>();
    c->radius = radius;
    c->material.bounciness = bounce;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->collisionDetection = CollisionDetection::Continuous;
    return rb;
}

// Counts what a listener hears.
class Ear : public Behaviour, public PhysicsListener {
public:
    int enters = 0, exits = 0, hits = 0, unhits = 0;
    std::function<void(Collider&)> onEnter;
    std::function<void(const Collision&)> onHit;
    void OnTriggerEnter(Collider& other) override {
        // Counted before the callback runs, so the event is registered even when onEnter destroys
        // the other object.
        ++enters;
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider&) override { ++exits; }
    void OnCollisionEnter(const Collision& c) override {
        ++hits;
        if (onHit) onHit(c);
    }
    void OnCollisionExit(Collider&) override { ++unhits; }
};

// The size is a full extent centred on the position: a gate at y 1.0 with height 0.2 spans 0.9 to
// 1.1.
BoxCollider* Trigger(Vector3 at, Vector3 size) {
    auto* go = GameObject::Create("trigger");
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return box;
}

// A glass: the inside of a lathe profile as a triangle mesh facing the axis, over a
// solid box floor, the way the game's bottles are built.
struct Glass {
    std::vector<Vector2> profile;
    float mouth = 0.0f;
    explicit Glass(Vector3 at) {
        // The offset is applied before the scaling, so the 0.03 ends up as 0.0405 in the finished
        // glass.
        for (Vector2 p : meshgen::OffsetProfile(meshgen::BottleProfile(meshgen::BottleShape::Tall), 0.03f))
            profile.push_back(p * 1.35f);
        // Height of the rim above the glass's own origin. The tests add it to world heights
        // directly, which holds because they place the glass at y 0.
        mouth = profile.back().y;
        // The profile runs from bottom to mouth. Handing it over reversed flips the winding of the
        // triangles, which is what turns the wall towards the axis.
        std::vector<Vector2> down(profile.rbegin(), profile.rend());
        MeshData m = meshgen::Lathe(down, {.segments = 32, .creaseAngleDegrees = 180.0f});
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->positions = m.positions;
        mesh->uvs = m.uvs;
        // The submeshes can be joined without shifting indices, since they all refer to the one
        // position array copied above.
        for (const auto& sub : m.submeshes) mesh->indices.insert(mesh->indices.end(), sub.begin(), sub.end());
        auto* go = GameObject::Create("glass");
        go->transform()->SetPosition(at);
        auto* wall = go->AddComponent<MeshCollider>();
        wall->mesh = mesh;
        auto* floorGo = GameObject::Create("floor", go->transform());
        // The box is 0.2 high and centred 0.1 below the first profile point, so its upper face is
        // level with the bottom of the wall.
        floorGo->transform()->SetLocalPosition({0.0f, profile.front().y - 0.1f, 0.0f});
        auto* floor = floorGo->AddComponent<BoxCollider>();
        floor->size = {0.8f, 0.2f, 0.8f};
        root = go->transform();
    }
    Transform* root = nullptr;
    // Whether a world point lies inside the glass (a little slack for the skin).
    bool Holds(Vector3 p) const {
        // Only the position is taken off, so the test is valid for a glass that is neither rotated
        // nor scaled, as the constructor leaves it.
        Vector3 local = p - root->position();
        if (local.y < profile.front().y - 0.02f || local.y > mouth + 0.02f) return false;
        float r = profile.front().x;
        for (size_t i = 1; i < profile.size(); ++i)
            if (local.y <= profile[i].y) {
                const Vector2 a = profile[i - 1], b = profile[i];
                // Interpolates the radius along the segment: from (0.2, 0) to (0.4, 1), a height
                // of 0.5 gives 0.3. A level segment would divide by zero, so it takes the radius
                // of its end point instead.
                r = b.y > a.y ? a.x + (b.x - a.x) * (local.y - a.y) / (b.y - a.y) : b.x;
                break;
            }
        // Judges the centre of a candy by its distance from the axis, not its surface.
        return std::hypot(local.x, local.z) <= r + 0.01f;
    }
};

} // namespace

// ---------------------------------------------------------------- motion

TEST_F(PhysicsTest, BallFallsBouncesAndComesToRestOnTheFloor) {
    Floor()->material.bounciness = 0.5f; // set after enabling: picked up before the next step
    Rigidbody* rb = Ball({0.0f, 1.0f, 0.0f}, 0.05f, 0.5f);
    // Free fall for 0.3 s covers about 0.44 m, which puts the ball near 0.56.
    Seconds(0.3f);
    EXPECT_LT(rb->transform()->position().y, 0.7f) << "gravity pulls it down";
    float highestAfterBounce = 0.0f;
    bool landed = false;
    for (int i = 0; i < 90; ++i) {
        Engine::Step();
        const float y = rb->transform()->position().y;
        // A resting centre is at 0.05, so this means within 1 cm of contact. Heights count only
        // from then on, or the initial drop would pass for a bounce.
        if (y < 0.06f) landed = true;
        if (landed) highestAfterBounce = std::max(highestAfterBounce, y);
    }
    EXPECT_TRUE(landed);
    // Restitution 0.5 from 0.95 m: a clear bounce, well over twice the rest height.
    EXPECT_GT(highestAfterBounce, 0.12f) << "a bouncy ball bounces";
    Seconds(4.0f);
    EXPECT_NEAR(rb->transform()->position().y, 0.05f, 0.01f);
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushes) {
    Floor();
    Rigidbody* ball = Ball({0.0f, 0.05f, 0.0f});
    auto* pusherGo = GameObject::Create("pusher");
    pusherGo->transform()->SetPosition({-0.5f, 0.1f, 0.0f});
    pusherGo->AddComponent<BoxCollider>()->size = {0.1f, 0.2f, 0.4f};
    auto* pusher = pusherGo->AddComponent<Rigidbody>();
    pusher->isKinematic = true;
    Seconds(0.5f);
    for (int i = 0; i < 60; ++i) {
        // One centimetre a step. The box's front face starts at -0.45 and reaches the ball's near
        // side at -0.05 after 40 steps; the last step puts the box at 0.09 and its face at 0.14.
        pusherGo->transform()->SetPosition({-0.5f + 0.01f * static_cast<float>(i), 0.1f, 0.0f});
        Engine::Step();
    }
    EXPECT_NEAR(pusherGo->transform()->position().x, 0.09f, 1e-4f) << "the body never writes a kinematic transform";
    EXPECT_GT(ball->transform()->position().x, 0.1f) << "pushed ahead of the moving box";
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsADynamicBody) {
    Rigidbody* rb = Ball({0.0f, 5.0f, 0.0f});
    // Without gravity the height stays put and x alone shows the motion: 1 m/s for half a second
    // is 0.5 m.
    rb->useGravity = false;
    rb->Refresh();
    rb->SetVelocity({1.0f, 0.0f, 0.0f});
    Seconds(0.5f);
    EXPECT_NEAR(rb->transform()->position().x, 0.5f, 0.02f);
    // From 3.0 the ball must drift another 0.5 m. Had the move cleared the velocity, it would
    // still be at 3.0.
    rb->transform()->SetPosition({3.0f, 5.0f, 0.0f});
    Seconds(0.5f);
    EXPECT_NEAR(rb->transform()->position().x, 3.5f, 0.02f) << "placed, velocity kept";
}

TEST_F(PhysicsTest, ColliderLeftByARemovedBodyStaysAsStaticGround) {
    Floor();
    Rigidbody* lower = Ball({0.0f, 0.05f, 0.0f}, 0.05f);
    Seconds(1.0f);
    // Destroys the Rigidbody component alone; the object and its SphereCollider live on. The
    // pointer must not be used after this.
    Object::DestroyImmediate(lower);
    Rigidbody* upper = Ball({0.0f, 0.4f, 0.0f}, 0.05f);
    Seconds(2.0f);
    // The lower sphere reaches up to 0.10, so a ball of radius 0.05 on top of it has its centre at
    // 0.15.
    EXPECT_NEAR(upper->transform()->position().y, 0.15f, 0.01f) << "rests on the body-less sphere";
}

// ---------------------------------------------------------------- triggers and contacts

TEST_F(PhysicsTest, TriggerEntersOncePerBodyAndExitsOnce) {
    BoxCollider* gate = Trigger({0.0f, 1.0f, 0.0f}, {1.0f, 0.2f, 1.0f});
    Ear* ear = gate->gameObject()->AddComponent<Ear>();
    // One body of two spheres side by side: both pass the gate together.
    auto* go = GameObject::Create("pair");
    go->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    go->AddComponent<SphereCollider>()->radius = 0.05f;
    auto* second = GameObject::Create("second", go->transform());
    // The offset exceeds two radii, so the spheres stay apart, and at equal height they reach the
    // gate in the same step.
    second->transform()->SetLocalPosition({0.12f, 0.0f, 0.0f});
    second->AddComponent<SphereCollider>()->radius = 0.05f;
    Ear* bodyEar = go->AddComponent<Ear>();
    go->AddComponent<Rigidbody>();
    Seconds(1.5f);
    EXPECT_LT(go->transform()->position().y, 0.5f);
    // A count of 2 here would mean that events are sent per collider instead of per body.
    EXPECT_EQ(ear->enters, 1);
    EXPECT_EQ(ear->exits, 1);
    EXPECT_EQ(bodyEar->enters, 1) << "the body hears the gate too";
}

TEST_F(PhysicsTest, BodiesRemovedInsideCallbacksAreSafe) {
    Floor();
    BoxCollider* gate = Trigger({0.0f, 1.0f, 0.0f}, {3.0f, 0.2f, 3.0f});
    Ear* ear = gate->gameObject()->AddComponent<Ear>();
    // These are Refs because the callback checks them after balls have been destroyed; a raw
    // pointer could not be tested that way.
    std::vector<Ref<Rigidbody>> balls;
    for (int i = 0; i < 6; ++i) balls.push_back(Ball({-0.5f + 0.2f * static_cast<float>(i), 1.5f, 0.0f}));
    // All six enter in one step. Each reported ball is destroyed at once, and the next
    // one still whole is marked for the end of the frame: its own event is dropped.
    ear->onEnter = [&](Collider& other) {
        GameObject* go = other.gameObject();
        Object::DestroyImmediate(go);
        // Each event uses up two balls, the reported one and the next not yet marked. Six balls
        // therefore give three events: the first, third and fifth reported would each take a
        // neighbour along.
        for (const Ref<Rigidbody>& rb : balls)
            if (rb && !rb->gameObject()->IsDestroying()) {
                Object::Destroy(rb->gameObject());
                break;
            }
    };
    Seconds(1.0f);
    EXPECT_EQ(ear->enters, 3) << "a ball destroyed in the same dispatch is not reported";
    // Contacts: the floor's listener removes whatever lands, and adds a new ball each time.
    Ear* floorEar = FindObjectOfType<BoxCollider>()->gameObject()->AddComponent<Ear>();
    int added = 0;
    floorEar->onHit = [&](const Collision& c) {
        Object::DestroyImmediate(c.collider->gameObject());
        // The first two landings each add a ball and the third adds none, so the ball dropped
        // below leads to three hits and an empty world.
        if (added++ < 2) Ball({0.0f, 0.5f, 0.0f});
    };
    Ball({0.3f, 0.5f, 0.0f});
    Seconds(2.0f);
    EXPECT_EQ(floorEar->hits, 3);
    // The floor and the gate are still there, so this also shows that colliders without a
    // Rigidbody are not counted as bodies.
    EXPECT_EQ(Physics::stats().bodies, 0);
}

TEST_F(PhysicsTest, CollisionReportsTheOtherSideAndItsClosingSpeed) {
    BoxCollider* floor = Floor();
    Ear* ear = floor->gameObject()->AddComponent<Ear>();
    Rigidbody* rb = Ball({0.0f, 0.6f, 0.0f});
    Collision seen;
    ear->onHit = [&](const Collision& c) { seen = c; };
    Seconds(1.0f);
    ASSERT_EQ(ear->hits, 1);
    EXPECT_EQ(seen.rigidbody, rb);
    // The centre falls from 0.6 to 0.05, so the speed is the root of 2 × 9.81 × 0.55, about 3.28
    // m/s. The tolerance leaves room for the fixed step.
    EXPECT_NEAR(seen.relativeSpeed, std::sqrt(2.0f * 9.81f * 0.55f), 0.4f);
    EXPECT_LT(seen.normal.y, -0.9f) << "from the ball towards the listening floor";
}

// ---------------------------------------------------------------- ray casts

TEST_F(PhysicsTest, ColliderRaycastHitsOnlyItsColliderWithTextureCoordinates) {
    // A 2×2 quad at z = 0 facing −z, UV (0,0) at (−1,−1) .. (1,1) at (1,1).
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // This order makes the edge cross product point to −z, towards a ray that travels along +z.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    auto* quadGo = GameObject::Create("quad");
    quadGo->transform()->SetPosition({0.0f, 1.0f, 2.0f});
    quadGo->transform()->SetLocalScale(Vector3(2.0f));
    auto* quad = quadGo->AddComponent<MeshCollider>();
    quad->mesh = mesh;
    // A box in front of it, between the ray's origin and the quad.
    auto* blocker = GameObject::Create("blocker")->AddComponent<BoxCollider>();
    blocker->transform()->SetPosition({0.0f, 1.0f, 1.0f});

    RaycastHit hit;
    // Asks the quad alone, from z -1 to its plane at z 2, hence the distance of 3.
    ASSERT_TRUE(quad->Raycast({1.0f, 2.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, hit));
    EXPECT_EQ(hit.collider, quad);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 1.0f, 1e-3f);
    // World (1, 2) is local (0.5, 0.5) on a 2-scaled quad: UV (0.75, 0.75).
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-3f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-3f);
    EXPECT_GE(hit.triangleIndex, 0);

    ASSERT_TRUE(Physics::Raycast({0.0f, 1.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, hit));
    EXPECT_EQ(hit.collider, blocker) << "the world cast stops at the nearer box";
    EXPECT_FALSE(quad->Raycast({5.0f, 1.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, hit)) << "past the quad's edge";
    // The same line would reach the quad at 3, beyond the limit of 2.
    EXPECT_FALSE(quad->Raycast({0.0f, 1.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, hit, 2.0f)) << "out of reach";
}

TEST_F(PhysicsTest, WorldRaycastHonoursLayersAndTriggers) {
    auto* near = GameObject::Create("near")->AddComponent<BoxCollider>();
    near->transform()->SetPosition({0.0f, 0.0f, 1.0f});
    // Set after the collider was added, and no frame runs in this test, so the masked casts below
    // depend on the query seeing the new layer by itself.
    near->gameObject()->layer = 5;
    auto* gate = Trigger({0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.2f});
    auto* far = GameObject::Create("far")->AddComponent<BoxCollider>();
    far->transform()->SetPosition({0.0f, 0.0f, 3.0f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, near);
    // The mask clears bit 5, which takes out the nearest box and leaves the trigger as the first
    // hit. The last argument, false in the next cast, then skips triggers too.
    ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit, 100.0f, ~(1 << 5)));
    EXPECT_EQ(hit.collider, gate);
    ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit, 100.0f, ~(1 << 5), false));
    EXPECT_EQ(hit.collider, far);
    // This is bit 6 alone, a layer that none of the three objects was put on.
    EXPECT_FALSE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit, 100.0f, 1 << 5 << 1));
    // A moved static collider is found where it now is, before any step.
    far->transform()->SetPosition({5.0f, 0.0f, 3.0f});
    EXPECT_FALSE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit, 100.0f, ~(1 << 5), false));
}

// ---------------------------------------------------------------- determinism, null

namespace {
// Thirty balls dropped on a floor, or into a glass whose wall is a triangle mesh.
std::vector<Vector3> PileUp(bool inGlass) {
    // Runs a whole engine lifetime of its own, so its callers use plain TEST and not the fixture.
    // The fixed seed makes the random angles below repeat from run to run.
    Engine::Init({.seed = 7});
    float base = 0.0f;
    // The Glass is a temporary that is gone after this line, but it has no destructor, so the
    // objects it created stay in the world.
    if (inGlass) base = Glass({0.0f, 0.0f, 0.0f}).mouth;
    else Floor();
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 30; ++i) {
        const float a = Random::Range(0.0f, 6.28f);
        const float r = inGlass ? 0.03f : 0.1f;
        // The vertical spacing of 0.12 is more than a ball's diameter in either scene, so no two
        // start out overlapping.
        balls.push_back(Ball({std::cos(a) * r, base + 0.3f + 0.12f * static_cast<float>(i), std::sin(a) * r}, inGlass ? 0.03f : 0.05f, 0.3f));
    }
    Engine::RunFrames(240);
    std::vector<Vector3> out;
    // Positions are copied out before Shutdown, because the pointers do not outlast the engine.
    for (Rigidbody* rb : balls) out.push_back(rb->transform()->position());
    Engine::Shutdown();
    return out;
}
} // namespace

// In the glass, the second world finds the wall the first one built and keeps it.
TEST(PhysicsDeterminism, TwoSeededRunsEndWithIdenticalPoses) {
    for (bool inGlass : {false, true}) {
        SCOPED_TRACE(inGlass ? "in a glass" : "on a floor");
        const std::vector<Vector3> a = PileUp(inGlass);
        const std::vector<Vector3> b = PileUp(inGlass);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            // Exact comparison on purpose: with a tolerance, small differences between the runs
            // would go unnoticed.
            EXPECT_EQ(a[i].x, b[i].x) << i;
            EXPECT_EQ(a[i].y, b[i].y) << i;
            EXPECT_EQ(a[i].z, b[i].z) << i;
        }
    }
}

TEST(PhysicsNull, KeepsPosesAndAnswersNoHits) {
    // The backend is chosen before Init, and put back after Shutdown.
    Physics::SetBackend(PhysicsBackendKind::Null);
    Engine::Init({});
    Floor();
    Rigidbody* rb = Ball({0.0f, 1.0f, 0.0f});
    EXPECT_EQ(Physics::backend(), PhysicsBackendKind::Null);
    Engine::RunFrames(60);
    EXPECT_EQ(rb->transform()->position().y, 1.0f);
    RaycastHit hit;
    // The ray points straight down through both the ball and the floor, so a backend that really
    // cast it would report a hit.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(Physics::stats().bodies, 1);
    Engine::Shutdown();
    // The choice outlives Shutdown, so without this later tests in the same process would run on
    // the null backend.
    Physics::SetBackend(PhysicsBackendKind::Bullet);
}

// ---------------------------------------------------------------- a glass of candies

TEST_F(PhysicsTest, LatheGlassHoldsThirtyFiveCandiesDroppedThroughItsMouth) {
    Glass glass({0.0f, 0.0f, 0.0f});
    std::vector<Rigidbody*> candies;
    for (int i = 0; i < 35; ++i) {
        // The sine spreads the drops up to 3 cm either side of the axis, repeatably and without
        // random numbers, so the candies don't fall in one exact column.
        const float x = 0.03f * std::sin(static_cast<float>(i) * 1.7f);
        candies.push_back(Ball({x, glass.mouth + 0.3f, 0.0f}, 0.035f, 0.3f));
        // In 0.3 s a candy falls about 0.44 m, well clear of the spot where the next one appears.
        Seconds(0.3f);
    }
    Seconds(3.0f);
    for (size_t i = 0; i < candies.size(); ++i) {
        const Vector3 p = candies[i]->transform()->position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        EXPECT_TRUE(glass.Holds(p)) << "candy " << i << " at " << p.x << ", " << p.y << ", " << p.z;
    }
}

TEST_F(PhysicsTest, ASteadyStepOfAnAwakePileAllocatesNothing) {
    Glass glass({0.0f, 0.0f, 0.0f});
    // The gate spans 0.08 to 0.04 below the rim, so the candies dropped in pass through it and the
    // trigger code has had real traffic before the measuring starts.
    BoxCollider* gate = Trigger({0.0f, glass.mouth - 0.06f, 0.0f}, {0.15f, 0.04f, 0.15f});
    gate->gameObject()->AddComponent<Ear>();
    std::vector<Rigidbody*> candies;
    for (int i = 0; i < 35; ++i) {
        candies.push_back(Ball({0.02f * std::sin(static_cast<float>(i)), glass.mouth + 0.2f, 0.0f}, 0.035f, 0.3f));
        Seconds(0.25f);
    }
    Seconds(1.0f);
    auto step = [&] {
        // Woken before every step, since a settled pile would fall asleep and the measured steps
        // would then do little work.
        for (Rigidbody* rb : candies) rb->WakeUp();
        Engine::Step();
    };
    for (int i = 0; i < 30; ++i) step(); // every list has grown to the pile's size
    test::StartCountingAllocations();
    for (int i = 0; i < 60; ++i) step();
    // Counting stops as this argument is evaluated, so whatever the test framework allocates to
    // report a failure is not included.
    EXPECT_EQ(test::StopCountingAllocations(), 0);
}
