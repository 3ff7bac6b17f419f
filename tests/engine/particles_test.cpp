// Particle systems: emission counts, lifetimes, playback states, motion, shapes,
// triggers, the particle cap, children, live-particle access, drawing on the null
// device, and a steady frame without heap allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/render/meshgen/meshgen.h"
#include "tests/engine/particles_alloc.h"

using namespace eng;

namespace {

// One engine frame in these tests: 60 frames make one second.
constexpr float kDt = 1.0f / 60.0f;

// Starts a new engine for each test and shuts it down afterwards, so no objects or systems carry
// over from one test to the next.
class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        // A fixed seed makes the random lifetimes and positions repeat from run to run, which
        // keeps the range checks stable.
        Random::InitState(1234);
    }
    void TearDown() override { Engine::Shutdown(); }

    // The returned pointer is borrowed: the component belongs to its GameObject, which lives until
    // it is destroyed or the engine shuts down.
    static ParticleSystem* Make(const ParticleDesc& d, const std::string& name = "ps", Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        return go->AddComponent<ParticleSystem>(d);
    }
    static void Frames(int n) { Engine::RunFrames(n); }
};

// Long-lived particles emitted by rate only, from a point, not moving.
ParticleDesc Still(float rate, float lifetime = 100.0f) {
    ParticleDesc d;
    // Duration and default lifetime are both 100 seconds, far longer than any test runs, so by
    // default no loop restarts and no particle dies unless a test shortens them.
    d.main = {.duration = 100.0f, .startLifetime = lifetime, .startSpeed = 0.0f, .startSize = 0.1f};
    d.emission = {.rateOverTime = rate};
    d.shape = {.type = ParticleShapeType::Point};
    return d;
}

} // namespace

// ---------------------------------------------------------------- emission

TEST_F(ParticlesTest, RateEmitsItsCountOverTime) {
    ParticleSystem* ps = Make(Still(30.0f));
    Frames(60);
    // One either way allows for where the fractional part of the emission lands at the frame
    // boundary.
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    Frames(60);
    EXPECT_NEAR(ps->particleCount(), 60, 1);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticlesTest, BurstsFireAtTheirTimesAndAgainEachLoop) {
    ParticleDesc d = Still(0.0f);
    d.main.duration = 1.0f;
    d.main.looping = true;
    // The second burst fires three times, at 0.5, 0.6 and 0.7 seconds, with five particles each
    // time. Nothing dies meanwhile, so the counts add up: 30, 35, 45, then 75 after the loop
    // repeats the first burst.
    d.emission.bursts = {{.time = 0.0f, .count = 30}, {.time = 0.5f, .count = 5, .cycles = 3, .interval = 0.1f}};
    ParticleSystem* ps = Make(d);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 30) << "the time-0 burst fires on the first step";
    Frames(29); // t = 0.5
    EXPECT_EQ(ps->particleCount(), 35);
    Frames(15); // t = 0.75: repetitions at 0.6 and 0.7
    EXPECT_EQ(ps->particleCount(), 45);
    Frames(16); // t ≈ 1.02: the next cycle's time-0 burst
    EXPECT_EQ(ps->particleCount(), 75);
}

TEST_F(ParticlesTest, NonLoopingSystemEndsItsEmissionAndStopsWhenEmpty) {
    ParticleDesc d = Still(60.0f, 0.5f);
    // Emission ends after 60 frames. A particle born at the very end lives 30 more, so frame 62
    // falls between the end of emission and the last death.
    d.main.duration = 1.0f;
    d.main.looping = false;
    ParticleSystem* ps = Make(d);
    int stopped = 0;
    ps->onStopped.Add([&stopped](ParticleSystem&) { ++stopped; });
    Frames(62);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "live particles still finish";
    EXPECT_GT(ps->particleCount(), 0);
    // Frame 102 is well past the last death, at about frame 90.
    Frames(40);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    // The event must fire once, on the change to stopped, and not again on each idle frame that
    // follows.
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticlesTest, MaxParticlesCapsRatesBurstsAndEmit) {
    ParticleDesc d = Still(1000.0f);
    d.main.maxParticles = 50;
    // The burst alone is twice the cap, so the system is full from the first step and everything
    // after it is refused.
    d.emission.bursts = {{.time = 0.0f, .count = 100}};
    ParticleSystem* ps = Make(d);
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 50);
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 50);
    // Raising the cap takes effect at the next step.
    ps->desc().main.maxParticles = 80;
    // At 1000 per second three frames offer about 50 particles, more than the 30 places the new
    // cap opened.
    Frames(3);
    EXPECT_EQ(ps->particleCount(), 80);
}

// ---------------------------------------------------------------- lifetime

TEST_F(ParticlesTest, ConstantLifetimeEndsTogether) {
    ParticleDesc d = Still(0.0f, 0.5f);
    ParticleSystem* ps = Make(d);
    Frames(1);
    ps->Emit(20);
    for (const Particle& p : ps->particles()) EXPECT_FLOAT_EQ(p.startLifetime, 0.5f);
    // The half-second lifetime is 30 frames. Checking at 29 and at 31 leaves a frame on each side
    // for rounding in the summed time.
    Frames(29);
    EXPECT_EQ(ps->particleCount(), 20);
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, RandomLifetimeStaysInItsRangeAndVaries) {
    ParticleDesc d = Still(0.0f);
    d.main.startLifetime = MinMaxCurve::Between(0.2f, 0.8f);
    ParticleSystem* ps = Make(d);
    ps->Emit(200);
    // Starts outside any possible lifetime, so the first particle sets both ends.
    float lo = 1e9f, hi = -1e9f;
    for (const Particle& p : ps->particles()) {
        EXPECT_GE(p.startLifetime, 0.2f);
        EXPECT_LE(p.startLifetime, 0.8f);
        EXPECT_FLOAT_EQ(p.remainingLifetime, p.startLifetime);
        lo = std::min(lo, p.startLifetime);
        hi = std::max(hi, p.startLifetime);
    }
    // With 200 samples between 0.2 and 0.8, both ends of the range should be reached; a constant
    // or clustered result fails here.
    EXPECT_LT(lo, 0.3f);
    EXPECT_GT(hi, 0.7f);
    Frames(25); // ~0.42 s: some died, some live
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_LT(ps->particleCount(), 200);
    // 25 frames are 0.417 seconds, so whatever is still alive must have been given more than 0.4.
    for (const Particle& p : ps->particles()) EXPECT_GT(p.startLifetime, 0.4f);
}

// ---------------------------------------------------------------- playback

TEST_F(ParticlesTest, StopLetsLiveParticlesFinishThenIsStopped) {
    ParticleSystem* ps = Make(Still(60.0f, 0.5f));
    Frames(20);
    int live = ps->particleCount();
    ASSERT_GT(live, 10);
    ps->Stop();
    // Stop ends emission at once, but the system does not count as stopped while particles are
    // alive.
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_FALSE(ps->isStopped());
    Frames(1);
    EXPECT_LE(ps->particleCount(), live) << "no new particles after Stop";
    // Together with the frame before, 31 frames have passed since Stop, just over the half-second
    // lifetime.
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticlesTest, StopAndClearEndsAtOnce) {
    // Particles here live 100 seconds, so an empty system can only come from the clear.
    ParticleSystem* ps = Make(Still(60.0f));
    Frames(10);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, PauseFreezesAndPlayResumes) {
    // A two-second lifetime outlasts the whole test, so the final count can be compared with the
    // earlier one without deaths in between.
    ParticleDesc d = Still(60.0f, 2.0f);
    d.main.startSpeed = 1.0f;
    ParticleSystem* ps = Make(d);
    Frames(10);
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    // Snapshots are kept in separate vectors, so the first survives while the system goes on.
    std::vector<Particle> before, after;
    ps->GetParticles(before);
    float t = ps->time();
    // Half a second in which nothing may move, age or be emitted.
    Frames(30);
    ps->GetParticles(after);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].position, after[i].position);
        EXPECT_EQ(before[i].remainingLifetime, after[i].remainingLifetime);
    }
    EXPECT_EQ(ps->time(), t);
    ps->Play();
    EXPECT_TRUE(ps->isEmitting());
    Frames(10);
    EXPECT_GT(ps->particleCount(), static_cast<int>(before.size()));
    EXPECT_GT(ps->time(), t) << "resumes, does not restart";
}

TEST_F(ParticlesTest, PauseOfAStoppedSystemThenPlayStartsIt) {
    ParticleDesc d = Still(60.0f);
    d.main.playOnAwake = false;
    ParticleSystem* ps = Make(d);
    // Pausing a system that has not started must not start it, nor keep the later Play from doing
    // so.
    ps->Pause();
    Frames(5);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    Frames(10);
    EXPECT_GT(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, ClearEmptiesButKeepsPlaying) {
    ParticleSystem* ps = Make(Still(60.0f));
    Frames(20);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isEmitting());
    Frames(10);
    // Ten frames at 60 per second: emission carries on at its old rate from an empty set.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
}

TEST_F(ParticlesTest, PlayOnAwakeUnlessStoppedFirst) {
    ParticleSystem* autoPlay = Make(Still(60.0f));
    // Stopped before its first frame, while playOnAwake is still set: the explicit Stop has to win
    // over the automatic start.
    ParticleSystem* stoppedAtCreation = Make(Still(60.0f));
    stoppedAtCreation->Stop(); // an owner stopping its effects when it is created
    ParticleDesc off = Still(60.0f);
    off.main.playOnAwake = false;
    ParticleSystem* manual = Make(off);
    Frames(10);
    EXPECT_GT(autoPlay->particleCount(), 0);
    EXPECT_EQ(stoppedAtCreation->particleCount(), 0);
    EXPECT_TRUE(stoppedAtCreation->isStopped());
    EXPECT_EQ(manual->particleCount(), 0);
}

TEST_F(ParticlesTest, DisablingClearsAndReEnablingReplays) {
    ParticleSystem* ps = Make(Still(60.0f));
    Frames(10);
    ps->gameObject()->SetActive(false);
    // Checked without running a frame, so the clear happens inside SetActive itself.
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    Frames(5);
    ps->gameObject()->SetActive(true);
    Frames(10);
    // About ten means the system began again from nothing. Had the earlier particles been kept,
    // there would be about twenty.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
}

TEST_F(ParticlesTest, ChildrenFollowTheParentOnlyWithTheFlag) {
    ParticleDesc d = Still(60.0f);
    d.main.playOnAwake = false;
    ParticleSystem* parent = Make(d, "parent");
    // The gap in the hierarchy shows that the search for child systems goes past objects that have
    // none.
    GameObject* middle = GameObject::Create("middle", parent->transform()); // no system of its own
    ParticleSystem* child = Make(d, "child", middle->transform());
    // With false, just this system starts.
    parent->Play(false);
    Frames(5);
    EXPECT_TRUE(child->isStopped());
    // The parent is already playing, yet the call must still reach the child.
    parent->Play();
    Frames(5);
    EXPECT_TRUE(child->isEmitting());
    EXPECT_TRUE(parent->IsAlive());
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->isStopped());
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(parent->IsAlive());
}

TEST_F(ParticlesTest, StopActionDestroysTheObject) {
    ParticleDesc d = Still(0.0f, 0.2f);
    d.main.looping = false;
    d.main.duration = 0.1f;
    d.main.stopAction = ParticleStopAction::Destroy;
    d.emission.bursts = {{.time = 0.0f, .count = 5}};
    // Held through Ref because the object is destroyed during the test. The reference then
    // compares equal to null, where a plain pointer would be left dangling.
    Ref<ParticleSystem> ps(Make(d));
    // The last particle dies after 0.2 seconds, 12 frames, so 40 leave ample time for the stop and
    // the destruction.
    Frames(40);
    EXPECT_TRUE(ps == nullptr);
}

TEST_F(ParticlesTest, SameSeedReplaysTheSameParticles) {
    ParticleDesc d = Still(120.0f, 1.0f);
    d.main.startSpeed = MinMaxCurve::Between(1.0f, 3.0f);
    // Both systems carry the same explicit seed, so their particles must agree bit for bit
    // although one is created after the other. The comparison below is exact for that reason.
    d.main.randomSeed = 99;
    d.shape = {.type = ParticleShapeType::Sphere};
    ParticleSystem* a = Make(d);
    ParticleSystem* b = Make(d);
    Frames(20);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (int i = 0; i < a->particleCount(); ++i) EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
}

// ---------------------------------------------------------------- motion

TEST_F(ParticlesTest, GravityPullsDownAndDampingSlows) {
    ParticleDesc d = Still(0.0f, 10.0f);
    d.main.gravityModifier = 1.0f;
    d.main.simulationSpace = SimulationSpace::World;
    ParticleSystem* falling = Make(d);
    ParticleDesc damped = Still(0.0f, 10.0f);
    damped.main.startSpeed = 10.0f;
    damped.damping = {.enabled = true, .drag = 2.0f};
    ParticleSystem* slowed = Make(damped);
    falling->Emit(1);
    slowed->Emit(1);
    Frames(60);
    Particle p = falling->particles()[0];
    // Semi-implicit Euler: −g·dt²·n(n+1)/2 ≈ −4.99 after one second.
    EXPECT_NEAR(p.position.y, -9.81f * kDt * kDt * 60 * 61 / 2, 0.01f);
    EXPECT_FLOAT_EQ(p.position.x, 0.0f);
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f);
    // Drag decays speed exponentially: 10·e^(−2) ≈ 1.35 after one second.
    EXPECT_NEAR(glm::length(slowed->particles()[0].velocity), 10.0f * std::exp(-2.0f), 0.05f);
}

TEST_F(ParticlesTest, LocalParticlesFollowTheEmitterWorldOnesStay) {
    ParticleDesc d = Still(0.0f);
    ParticleSystem* local = Make(d);
    d.main.simulationSpace = SimulationSpace::World;
    ParticleSystem* world = Make(d);
    local->Emit(1);
    world->Emit(1);
    // Both emitters move after their particles are born, which is what separates the two spaces.
    // Positions are read in the system's own space, so the local particle still reads zero
    // although it has moved in the world.
    local->transform()->SetPosition({5.0f, 0.0f, 0.0f});
    world->transform()->SetPosition({5.0f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(local->particles()[0].position, Vector3(0.0f)) << "local space: moves with the transform";
    EXPECT_EQ(world->particles()[0].position, Vector3(0.0f)) << "world space: stays where it was born";
    world->Emit(1);
    // The new particle is appended at index 1 and born at the emitter's present place.
    EXPECT_EQ(world->particles()[1].position, Vector3(5.0f, 0.0f, 0.0f));
}

TEST_F(ParticlesTest, AnEmitterScaledToNothingKeepsItsParticlesFinite) {
    ParticleDesc d = Still(60.0f, 1.0f);
    d.main.gravityModifier = 1.0f;
    d.attraction.enabled = true;
    ParticleSystem* ps = Make(d);
    // A zero scale has no inverse. Taking world gravity or an attraction target into local space
    // could divide by zero and spread NaN or infinity through the particles.
    ps->transform()->SetLocalScale(Vector3(0.0f));
    Frames(20);
    ASSERT_GT(ps->particleCount(), 0);
    for (const Particle& p : ps->particles()) {
        EXPECT_TRUE(std::isfinite(p.position.y));
        EXPECT_TRUE(std::isfinite(p.velocity.y));
    }
}

TEST_F(ParticlesTest, AttractionPullsParticlesToTheirCustomDataTarget) {
    ParticleDesc d = Still(0.0f);
    d.attraction = {.enabled = true, .strength = 5.0f};
    ParticleSystem* ps = Make(d);
    ps->transform()->SetPosition({1.0f, 0.0f, 0.0f});
    ps->Emit(3);
    // One entry per particle. The first three components hold the target in world coordinates.
    std::vector<Vector4> data(3, Vector4(1.0f, 4.0f, 0.0f, 0.0f)); // world target (1, 4, 0)
    Frames(1);
    for (int f = 0; f < 60; ++f) {
        // The data is written again before every step, as a caller with a moving target would do.
        ps->SetCustomParticleData(data);
        Frames(1);
    }
    // Local space: the world target (1, 4, 0) is (0, 4, 0) relative to the emitter.
    for (const Particle& p : ps->particles()) EXPECT_NEAR(glm::distance(p.position, Vector3(0.0f, 4.0f, 0.0f)), 0.0f, 0.05f);
}

// ---------------------------------------------------------------- shapes

struct ShapeCase {
    const char* name;
    ParticleShapeDesc shape;
    // Tests a spawn position. The emitters in this test stay at the origin without rotation, so
    // local and world coordinates coincide.
    std::function<bool(Vector3)> inside;
    float minReach; // some particle lies at least this far from the origin (the volume is used)
};

TEST_F(ParticlesTest, ShapesSpawnInsideTheirVolumes) {
    const float eps = 1e-4f;
    // A vector lies within an angle of +Z when its z is at least the cosine of that angle times
    // its length. For 25 degrees and unit speed, z must reach about 0.906.
    auto conicDir = [](Vector3 v, float degrees) { return v.z >= std::cos(degrees * kDeg2Rad) * glm::length(v) - 1e-4f; };
    // Box sizes are full extents, so the predicates test halves; the edge's radius is half its
    // length. The cone with a length widens toward its far end, to 0.5 + 2·tan 10° ≈ 0.85. A
    // thickness of zero confines particles to the surface or rim, so those rows check for an exact
    // distance instead of an upper limit.
    std::vector<ShapeCase> cases = {
        {"point", {.type = ParticleShapeType::Point}, [&](Vector3 p) { return glm::length(p) < eps; }, 0.0f},
        {"cone", {.type = ParticleShapeType::Cone, .angle = 25.0f, .radius = 1.0f},
         [&](Vector3 p) { return std::fabs(p.z) < eps && glm::length(Vector2(p)) <= 1.0f + eps; }, 0.9f},
        {"cone rim", {.type = ParticleShapeType::Cone, .radius = 2.0f, .radiusThickness = 0.0f},
         [&](Vector3 p) { return std::fabs(glm::length(Vector2(p)) - 2.0f) < 1e-3f; }, 1.99f},
        {"cone volume", {.type = ParticleShapeType::Cone, .angle = 10.0f, .radius = 0.5f, .length = 2.0f},
         [&](Vector3 p) { return p.z >= -eps && p.z <= 2.0f + eps && glm::length(Vector2(p)) <= 0.5f + 2.0f * std::tan(10.0f * kDeg2Rad) + eps; },
         1.0f},
        {"sphere", {.type = ParticleShapeType::Sphere, .radius = 1.5f}, [&](Vector3 p) { return glm::length(p) <= 1.5f + eps; }, 1.3f},
        {"sphere shell", {.type = ParticleShapeType::Sphere, .radius = 1.0f, .radiusThickness = 0.0f},
         [&](Vector3 p) { return std::fabs(glm::length(p) - 1.0f) < 1e-3f; }, 0.99f},
        {"hemisphere", {.type = ParticleShapeType::Hemisphere, .radius = 1.0f},
         [&](Vector3 p) { return p.z >= -eps && glm::length(p) <= 1.0f + eps; }, 0.9f},
        {"box", {.type = ParticleShapeType::Box, .boxSize = {2.0f, 1.0f, 0.5f}},
         [&](Vector3 p) { return std::fabs(p.x) <= 1.0f + eps && std::fabs(p.y) <= 0.5f + eps && std::fabs(p.z) <= 0.25f + eps; }, 0.9f},
        {"edge", {.type = ParticleShapeType::Edge, .radius = 2.0f},
         [&](Vector3 p) { return std::fabs(p.x) <= 2.0f + eps && std::fabs(p.y) < eps && std::fabs(p.z) < eps; }, 1.8f},
        {"circle half arc", {.type = ParticleShapeType::Circle, .radius = 1.0f, .arc = 180.0f},
         [&](Vector3 p) { return p.y >= -eps && std::fabs(p.z) < eps && glm::length(p) <= 1.0f + eps; }, 0.9f},
        {"offset box", {.type = ParticleShapeType::Box, .boxSize = {1.0f, 1.0f, 1.0f}, .position = {3.0f, 0.0f, 0.0f}},
         [&](Vector3 p) { return std::fabs(p.x - 3.0f) <= 0.5f + eps && std::fabs(p.y) <= 0.5f + eps; }, 2.6f},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleDesc d = Still(0.0f);
        d.main.startSpeed = 1.0f;
        // The cap must admit the whole batch, or the count check below would fail.
        d.main.maxParticles = 400;
        d.shape = c.shape;
        ParticleSystem* ps = Make(d);
        ps->Emit(400);
        ASSERT_EQ(ps->particleCount(), 400);
        float reach = 0.0f;
        // Counted and reported once per shape, so a wrong shape does not print up to 400 failures.
        int outside = 0;
        for (const Particle& p : ps->particles()) {
            if (!c.inside(p.position)) ++outside;
            reach = std::max(reach, glm::length(p.position));
            // Speed must be 1 whatever the shape, which holds only if the emission direction is
            // normalised.
            EXPECT_NEAR(glm::length(p.velocity), 1.0f, 1e-4f);
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GE(reach, c.minReach);
        if (c.shape.type == ParticleShapeType::Cone) {
            // The angle is read from the case's own description, so the rim row, which does not
            // set one, is held to the default.
            for (const Particle& p : ps->particles()) EXPECT_TRUE(conicDir(p.velocity, c.shape.angle));
        }
        // Removes this system before the next shape is tried, so no finished case stays in the
        // scene.
        Object::DestroyImmediate(ps->gameObject());
    }
}

TEST_F(ParticlesTest, WorldSpaceSpawnsFollowTheEmitterPose) {
    ParticleDesc d = Still(0.0f);
    d.main.simulationSpace = SimulationSpace::World;
    d.main.startSpeed = 2.0f;
    d.shape = {.type = ParticleShapeType::Point};
    ParticleSystem* ps = Make(d);
    ps->transform()->SetPosition({0.0f, 1.0f, 0.0f});
    ps->transform()->SetRotation(EulerDegrees(-90.0f, 0.0f, 0.0f)); // +Z now points up
    ps->Emit(1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(glm::distance(p.position, Vector3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-5f);
    // The speed of 2 runs along the emitter's +Z, which the rotation has turned to +Y.
    EXPECT_NEAR(glm::distance(p.velocity, Vector3(0.0f, 2.0f, 0.0f)), 0.0f, 1e-5f);
}

// ---------------------------------------------------------------- triggers

class ParticleTriggerTest : public ParticlesTest {
protected:
    // A stream along +Z through a sphere volume centred 3 units ahead.
    void SetUp() override {
        // The base set-up comes first, because objects cannot be created before the engine runs.
        ParticlesTest::SetUp();
        // Thirty particles a second at 5 units per second, living 2 seconds: each can travel 10
        // units, well beyond the volume, which spans z from 2.5 to 3.5.
        ParticleDesc d = Still(30.0f, 2.0f);
        d.main.startSpeed = 5.0f;
        d.main.simulationSpace = SimulationSpace::World;
        system = Make(d, "stream");
        volume = GameObject::Create("mouth")->AddComponent<ParticleTriggerVolume>();
        volume->transform()->SetPosition({0.0f, 0.0f, 3.0f});
        volume->radius = 0.5f;
        system->AddTriggerVolume(volume);
        system->onParticleTrigger.Add([this](const ParticleTriggerReport& r) {
            ++reports;
            // The report carries indices into the system's live list, so particles are looked up
            // while the handler runs and not kept by index.
            for (int i : r.entered) {
                const Particle& p = r.system->particles()[i];
                // The seed serves as the particle's identity, since its index can change when
                // others die.
                entered.push_back(p.randomSeed);
                bool local = r.system->desc().main.simulationSpace == SimulationSpace::Local;
                // Contains works in world coordinates, so positions from a local-space system are
                // transformed first. The check confirms that each reported particle really is
                // inside at that moment.
                EXPECT_TRUE(volume->Contains(local ? r.system->transform()->TransformPoint(p.position) : p.position));
            }
        });
    }
    ParticleSystem* system = nullptr;
    // Borrowed, like the system: both belong to their objects and are gone once the engine shuts
    // down.
    ParticleTriggerVolume* volume = nullptr;
    std::vector<uint32_t> entered;
    // Counts handler calls, not particles; one call can report several.
    int reports = 0;
};

TEST_F(ParticleTriggerTest, ReportsEachEnteringParticleOnce) {
    Frames(90);
    // A set drops repeats, so equal sizes mean that no particle was reported twice.
    std::set<uint32_t> unique(entered.begin(), entered.end());
    EXPECT_EQ(unique.size(), entered.size()) << "a particle inside for several steps is reported once";
    // Reaching the volume's near side (2.5 units at 5/s) takes 0.5 s: every particle
    // born in the first second has crossed in by 1.5 s.
    EXPECT_NEAR(static_cast<int>(entered.size()), 30, 2);
    EXPECT_GT(reports, 5);
    // At most one report per frame.
    EXPECT_LE(reports, 90);
}

TEST_F(ParticleTriggerTest, KillRemovesEnteringParticlesAfterTheHandlerSawThem) {
    system->desc().trigger.enter = ParticleTriggerAction::CallbackAndKill;
    Frames(90);
    EXPECT_FALSE(entered.empty());
    // A particle moves 0.083 units per step, so one killed on entry gets hardly past 2.5. Any
    // particle at 3.0 would have escaped the kill.
    for (const Particle& p : system->particles()) EXPECT_LT(p.position.z, 3.0f) << "none survives past the volume";
}

TEST_F(ParticleTriggerTest, ExitIsReportedAndDisabledVolumesAreIgnored) {
    int exits = 0;
    system->desc().trigger.exit = ParticleTriggerAction::Callback;
    // A second handler beside the fixture's own: both receive the same reports, so entries and
    // exits can be compared.
    system->onParticleTrigger.Add([&exits](const ParticleTriggerReport& r) { exits += static_cast<int>(r.exited.size()); });
    Frames(60);
    system->Stop();
    Frames(60); // every particle has passed through (out at 0.7 s of age) and still lives
    // Equal counts show that no particle is missed on entry and that the callback action does not
    // remove any.
    EXPECT_EQ(system->particleCount(), static_cast<int>(entered.size()));
    EXPECT_EQ(exits, static_cast<int>(entered.size())) << "what goes in comes out";
    size_t before = entered.size();
    volume->SetEnabled(false);
    system->Play();
    // In these 60 frames the restarted stream travels 5 units, through the volume and beyond, so
    // an active volume would have added entries.
    Frames(60);
    EXPECT_EQ(entered.size(), before);
}

TEST_F(ParticleTriggerTest, HandlersCanRewriteTheEnteringParticles) {
    system->onParticleTrigger.Add([](const ParticleTriggerReport& r) {
        std::vector<Particle> in;
        // Fills a separate list with the entering particles. Changes to it reach the system
        // through SetTriggerParticles, which writes them back in the same order.
        r.system->GetTriggerParticles(ParticleTriggerEventType::Enter, in);
        EXPECT_EQ(in.size(), r.entered.size());
        for (Particle& p : in) p.velocity = Vector3(0.0f, 0.0f, -5.0f); // bounce back
        r.system->SetTriggerParticles(ParticleTriggerEventType::Enter, in);
    });
    Frames(60);
    EXPECT_FALSE(entered.empty());
    // The volume begins at 2.5 and one step covers 0.083, so a particle turned on entry stays
    // below 2.7.
    for (const Particle& p : system->particles()) EXPECT_LT(p.position.z, 2.7f) << "turned back at the edge";
}

TEST_F(ParticleTriggerTest, LocalSpaceParticlesAreTestedWhereTheyAreInTheWorld) {
    system->desc().main.simulationSpace = SimulationSpace::Local;
    // Emitter and volume move together by 10 along X. Testing local positions as if they were
    // world ones would leave the particles 10 units away, and nothing would enter.
    system->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    volume->transform()->SetPosition({10.0f, 0.0f, 3.0f});
    Frames(90);
    EXPECT_NEAR(static_cast<int>(entered.size()), 30, 2);
}

TEST(ParticleTriggerVolumeTest, ShapesContainWhatTheySay) {
    // This test does not use the fixture, so it starts and stops the engine itself.
    Engine::Init({});
    auto* v = GameObject::Create("v")->AddComponent<ParticleTriggerVolume>();
    v->transform()->SetPosition({1.0f, 0.0f, 0.0f});
    v->transform()->SetLocalScale(Vector3(2.0f));
    v->shape = TriggerShape::Box;
    // Centred on x = 1, the box covers x from 0 to 2 and y from −1 to 1. The point at 2.1 is 0.1
    // outside, which a particle radius of 0.2 bridges.
    v->size = {1.0f, 1.0f, 1.0f}; // 2 units across after the scale
    EXPECT_TRUE(v->Contains({1.9f, 0.9f, 0.0f}));
    EXPECT_FALSE(v->Contains({2.1f, 0.0f, 0.0f}));
    EXPECT_TRUE(v->Contains({2.1f, 0.0f, 0.0f}, 0.2f)) << "a particle radius reaches in";
    v->shape = TriggerShape::Capsule;
    v->radius = 0.25f; // 0.5 after scale
    // The height includes the rounded ends, so the capsule reaches y = ±2: 1.9 is inside and 2.1
    // is not. Were the ends added on top, it would reach 2.5.
    v->height = 2.0f;  // 4 after scale, along Y
    EXPECT_TRUE(v->Contains({1.0f, 1.9f, 0.0f}));
    EXPECT_FALSE(v->Contains({1.0f, 2.1f, 0.0f}));
    EXPECT_FALSE(v->Contains({1.6f, 0.0f, 0.0f}));
    Engine::Shutdown();
}

// ---------------------------------------------------------------- live particles

TEST_F(ParticlesTest, SetParticlesReplacesTheLiveSet) {
    ParticleDesc d = Still(0.0f);
    // Six particles are offered for four places; the first four are kept.
    d.main.maxParticles = 4;
    ParticleSystem* ps = Make(d);
    std::vector<Particle> in(6);
    for (int i = 0; i < 6; ++i) {
        in[i].position = Vector3(static_cast<float>(i), 0.0f, 0.0f);
        in[i].remainingLifetime = in[i].startLifetime = 1.0f;
    }
    in[1].remainingLifetime = 0.0f; // dies at the next step
    ps->SetParticles(in);
    EXPECT_EQ(ps->particleCount(), 4);
    Frames(1);
    std::vector<Particle> out;
    // Of the four kept, number 1 dies in the step, leaving 0, 2 and 3. Filling its gap with the
    // last particle would give 0, 3, 2 and fail the order checks.
    ASSERT_EQ(ps->GetParticles(out), 3);
    EXPECT_EQ(out[0].position.x, 0.0f);
    EXPECT_EQ(out[1].position.x, 2.0f) << "order survives a death";
    EXPECT_EQ(out[2].position.x, 3.0f);
}

TEST_F(ParticlesTest, OverLifetimeModulesShapeColourAndSize) {
    ParticleDesc d = Still(0.0f, 1.0f);
    d.main.startColor = Color(1.0f, 0.5f, 0.5f, 1.0f);
    d.main.startSize = 2.0f;
    // White fading to transparent: the colour channels stay at 1, so only alpha should change.
    d.colorOverLifetime = {.enabled = true, .color = ColorGradient::Linear(Color::White(), Color(1.0f, 1.0f, 1.0f, 0.0f))};
    d.sizeOverLifetime = {.enabled = true}; // 1 → 0
    ParticleSystem* ps = Make(d);
    ps->Emit(1);
    // Thirty frames are half of the one-second life.
    Frames(30);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.normalizedAge(), 0.5f, 0.02f);
    EXPECT_NEAR(ps->CurrentColor(p).a, 0.5f, 0.02f);
    // The module's colour multiplies the start colour: green is 0.5 · 1, alpha 1 · 0.5. Size works
    // the same way: 2 · 0.5 = 1.
    EXPECT_NEAR(ps->CurrentColor(p).g, 0.5f, 1e-4f);
    EXPECT_NEAR(ps->CurrentSize(p), 1.0f, 0.04f);
}

// ---------------------------------------------------------------- drawing (null device)

class ParticleDrawTest : public ParticlesTest {
protected:
    void SetUp() override {
        ParticlesTest::SetUp();
        renderer = std::make_unique<Renderer>(CreateNullRenderDevice());
    }
    void TearDown() override {
        // The engine goes first, so that systems being destroyed can still hand their materials
        // back to a living renderer.
        ParticlesTest::TearDown();
        renderer.reset();
    }
    // One engine frame inside one renderer frame, the way the game loop nests them.
    void Frame() {
        renderer->BeginFrame(64, 64, 0.0f);
        renderer->AddCamera(Camera{});
        Engine::Step();
        renderer->EndFrame();
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(ParticleDrawTest, OneDrawAndOneUploadPerSystemPerFrame) {
    Make(Still(60.0f));
    ParticleDesc meshes = Still(60.0f);
    meshes.renderer.mode = ParticleRenderMode::Mesh;
    ParticleSystem* m = Make(meshes);
    m->SetMesh(meshgen::RoundedBox(Vector3(1.0f), 0.1f, 1));
    Make(Still(0.0f)); // nothing alive: no draw
    for (int i = 0; i < 10; ++i) Frame();
    // One draw for the billboards and one for the meshes, however many particles each holds; the
    // empty system adds none.
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    EXPECT_EQ(renderer->stats().meshUploads, 2);
    EXPECT_GT(renderer->stats().triangles, 0);
}

TEST_F(ParticleDrawTest, DefaultMaterialIsOwnedAndReleased) {
    ParticleSystem* ps = Make(Still(60.0f));
    // The handle is copied out before the system is destroyed, so the renderer can still be asked
    // about it afterwards.
    MaterialHandle mat = ps->GetMaterial();
    ASSERT_TRUE(renderer->IsValid(mat));
    EXPECT_EQ(renderer->GetShader(mat), ParticleSystem::BillboardShader(*renderer));
    Object::DestroyImmediate(ps->gameObject());
    EXPECT_FALSE(renderer->IsValid(mat));
}

TEST_F(ParticleDrawTest, BakeMeshGivesWorldGeometryAsDrawn) {
    ParticleDesc d = Still(0.0f);
    d.main.startSize = 2.0f;
    d.main.startColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    ParticleSystem* ps = Make(d);
    ps->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    ps->Emit(3);
    MeshData baked;
    ps->BakeMesh(baked);
    // Three quads of four vertices and two triangles each.
    EXPECT_EQ(baked.vertexCount(), 12u);
    EXPECT_EQ(baked.triangleCount(), 6u);
    EXPECT_EQ(baked.bounds().center, Vector3(0.0f, 3.0f, 0.0f));
    // All three particles sit on the same spot, so the bounds of the whole mesh are those of a
    // single quad.
    EXPECT_EQ(baked.bounds().size(), Vector3(2.0f, 2.0f, 0.0f)) << "a camera-facing quad of the particle's size";
    EXPECT_EQ(baked.colors[0], Color(1.0f, 0.0f, 0.0f, 1.0f));

    ps->desc().renderer.mode = ParticleRenderMode::Mesh;
    MeshData cube = meshgen::RoundedBox(Vector3(1.0f), 0.1f, 1);
    ps->SetMesh(cube);
    // Bakes into the mesh used before. The exact counts show that the quads were replaced, not
    // added to.
    ps->BakeMesh(baked);
    EXPECT_EQ(baked.vertexCount(), cube.vertexCount() * 3);
    EXPECT_EQ(baked.triangleCount(), cube.triangleCount() * 3);
}

TEST_F(ParticleDrawTest, SteadyFrameAllocatesNothing) {
    // 200 per second living one second settle at about 200 particles, so births and deaths go on
    // in every frame while the total stays level.
    ParticleDesc d = Still(200.0f, 1.0f);
    d.main.startSpeed = MinMaxCurve::Between(1.0f, 2.0f);
    d.main.gravityModifier = 0.5f;
    d.shape = {.type = ParticleShapeType::Sphere};
    d.colorOverLifetime = {.enabled = true, .color = ColorGradient::Fade(Color::White(), 0.1f, 0.3f)};
    d.sizeOverLifetime = {.enabled = true};
    // Sorting, triggers and the over-lifetime modules are switched on because each could need
    // working memory of its own.
    d.renderer.sort = ParticleSortMode::ByDistance;
    ParticleSystem* ps = Make(d);
    ParticleDesc m = Still(50.0f, 1.0f);
    m.renderer.mode = ParticleRenderMode::Mesh;
    ParticleSystem* meshes = Make(m);
    meshes->SetMesh(meshgen::Sphere(0.5f, 6, 4));
    auto* volume = GameObject::Create("v")->AddComponent<ParticleTriggerVolume>();
    volume->radius = 0.8f;
    ps->AddTriggerVolume(volume);
    int seen = 0;
    ps->onParticleTrigger.Add([&seen](const ParticleTriggerReport& r) { seen += static_cast<int>(r.entered.size()); });

    // 120 frames are twice the longest lifetime, so the population has levelled off before
    // counting begins.
    for (int i = 0; i < 120; ++i) Frame(); // warm-up: buffers reach their high-water mark
    // The engine's own frame with the particle hooks in it.
    test::StartCountingAllocations();
    Engine::RunFrames(30);
    EXPECT_EQ(test::StopCountingAllocations(), 0) << "engine frames that step the particles";
    // Only the particle work is counted: the renderer's own frame is its business.
    long allocations = 0;
    for (int i = 0; i < 120; ++i) {
        renderer->BeginFrame(64, 64, 0.0f);
        renderer->AddCamera(Camera{});
        // Counting is switched on just around the stepping and submitting, and each start resets
        // the counter, so the results are added up across the frames.
        test::StartCountingAllocations();
        ps->Simulate(kDt);
        meshes->Simulate(kDt);
        ps->Submit(*renderer);
        meshes->Submit(*renderer);
        allocations += test::StopCountingAllocations();
        renderer->EndFrame();
    }
    EXPECT_EQ(allocations, 0);
    // Guards against an empty success: zero allocations mean little unless many particles were
    // alive and the trigger path had work to do.
    EXPECT_GT(ps->particleCount(), 150);
    EXPECT_GT(seen, 0);
}
