// The particle helpers: the shared success burst and its timed stop, pinning particles to
// a skinned pose (strides, range, blend shapes, spaces, systems of unequal size), and the
// destination written into custom data.
#include <gtest/gtest.h>

#include <memory>

#include "effects/particle_helpers.h"
#include "engine/core/core.h"
#include "engine/render/render.h"

using namespace eng;
using Tessary::HyperCasual::Glacimel::GoodEffect;
using Tessary::HyperCasual::Glacimel::ParticleBakeMesh;
using Tessary::HyperCasual::Glacimel::ParticleMoveToDestination;

namespace {

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        renderer = std::make_unique<Renderer>(CreateNullRenderDevice());
        Renderer::SetCurrent(renderer.get());
    }
    void TearDown() override {
        Engine::Shutdown();
        Renderer::SetCurrent(nullptr);
        renderer.reset();
    }
    static void Seconds(float s) { Engine::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    std::unique_ptr<Renderer> renderer;
};

// Particles that stay where they are put, emitted by hand.
ParticleDesc Still(int maxParticles = 100) {
    ParticleDesc d;
    d.main = {.duration = 100.0f, .startLifetime = 100.0f, .startSpeed = 0.0f, .maxParticles = maxParticles,
              .playOnAwake = false};
    d.emission = {.rateOverTime = 0.0f};
    d.shape = {.type = ParticleShapeType::Point};
    return d;
}

ParticleSystem* MakeSystem(const ParticleDesc& d, int emit, Vector3 position = Vector3(0.0f)) {
    GameObject* go = GameObject::Create("ps");
    go->transform()->SetPosition(position);
    auto* ps = go->AddComponent<ParticleSystem>(d);
    ps->Emit(emit);
    return ps;
}

} // namespace

// ---------------------------------------------------------------- GoodEffect

TEST_F(EffectsTest, GoodEffectIsARealBurstStoppedUntilPlayed) {
    GoodEffect::Play(); // no instance yet: nothing happens
    GoodEffect* effect = GoodEffect::Create(nullptr, {1.0f, 2.0f, 0.0f});
    ASSERT_EQ(GoodEffect::_instance(), effect);
    ASSERT_EQ(effect->_effects.size(), 1u);
    ParticleSystem* burst = effect->_effects[0].get();
    Seconds(0.5f);
    EXPECT_EQ(burst->particleCount(), 0);

    GoodEffect::Play();
    Engine::Step();
    EXPECT_GE(burst->particleCount(), 50); // the celebration's burst of 50–70
    Seconds(3.0f);
    EXPECT_EQ(burst->particleCount(), 0); // one shot: it does not repeat

    Object::Destroy(effect->gameObject());
    Engine::Step();
    EXPECT_EQ(GoodEffect::_instance(), nullptr);
    GoodEffect::Play();
    GoodEffect::Stop();
}

TEST_F(EffectsTest, TimedPlayStopsAfterTheLastCall) {
    GameObject* go = GameObject::Create("GoodEffect");
    auto* looping = go->AddComponent<ParticleSystem>(Still());
    looping->desc().main.looping = true;
    looping->desc().emission.rateOverTime = 30.0f;
    auto* effect = go->AddComponent<GoodEffect>();
    effect->_effects.emplace_back(looping);

    GoodEffect::Play(1.0f);
    Seconds(0.5f);
    GoodEffect::Play(1.0f);
    Seconds(0.7f); // 1.2 s after the first call
    EXPECT_TRUE(looping->isEmitting());
    Seconds(0.4f); // 1.1 s after the second
    EXPECT_FALSE(looping->isEmitting());
    EXPECT_GT(looping->particleCount(), 0); // live particles finish their lives

    GoodEffect::Play();
    Seconds(2.0f);
    EXPECT_TRUE(looping->isEmitting()); // an untimed play has no stop pending
}

// ---------------------------------------------------------------- ParticleBakeMesh

class BakeMeshTest : public EffectsTest {
protected:
    // A skinned mesh of 100 vertices at (i, 0, 0) with one blend shape lifting all by 1,
    // on an object moved to (0, 0, 5).
    void MakeSkin() {
        MeshData m;
        BlendShape lift;
        lift.name = "Lift";
        for (int i = 0; i < 100; ++i) {
            m.positions.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
            lift.deltaPositions.emplace_back(0.0f, 1.0f, 0.0f);
        }
        m.submeshes.push_back({0, 1, 2});
        m.blendShapes.push_back(lift);
        GameObject* go = GameObject::Create("Skin");
        go->transform()->SetPosition({0.0f, 0.0f, 5.0f});
        skin = go->AddComponent<SkinnedMeshRenderer>();
        skin->mesh = renderer->CreateMesh(m, "skin");
    }
    ParticleBakeMesh* MakeBaker(ParticleSystem* a, ParticleSystem* b, ParticleSystem* c) {
        ActivationBatch batch; // OnEnable bakes with the fields in place
        auto* baker = GameObject::Create("Baker")->AddComponent<ParticleBakeMesh>();
        baker->parSym = {a, b, c};
        baker->skmr = skin;
        return baker;
    }
    SkinnedMeshRenderer* skin = nullptr;
};

TEST_F(BakeMeshTest, PinsEachSystemAtItsStrideWithinTheMesh) {
    MakeSkin();
    ParticleSystem* a = MakeSystem(Still(), 6);
    ParticleSystem* b = MakeSystem(Still(), 6);
    ParticleDesc localDesc = Still();
    localDesc.main.simulationSpace = SimulationSpace::Local;
    ParticleSystem* c = MakeSystem(localDesc, 6, {10.0f, 0.0f, 0.0f});
    const Vector3 untouched = b->particles()[4].position;
    MakeBaker(a, b, c);
    Engine::Step(); // Update snaps to the pose baked at enable

    EXPECT_EQ(a->particles()[4].position, Vector3(80.0f, 0.0f, 5.0f)); // vertex 80, in world space
    EXPECT_EQ(b->particles()[3].position, Vector3(75.0f, 0.0f, 5.0f));
    EXPECT_EQ(b->particles()[4].position, untouched); // vertex 100 is out of range
    // A local-space system gets the vertex in its own space: vertex 30 minus its offset.
    EXPECT_EQ(c->particles()[1].position, Vector3(20.0f, 0.0f, 5.0f));
    EXPECT_EQ(a->particleCount(), 6);
}

TEST_F(BakeMeshTest, FollowsTheBlendShapesOneFrameLate) {
    MakeSkin();
    ParticleSystem* a = MakeSystem(Still(), 2);
    ParticleSystem* b = MakeSystem(Still(), 2);
    ParticleSystem* c = MakeSystem(Still(), 2);
    MakeBaker(a, b, c);
    Engine::Step();
    skin->SetBlendShapeWeight(0, 50.0f);
    Engine::Step(); // snaps the pose baked before the weight changed, then bakes it
    EXPECT_EQ(a->particles()[1].position, Vector3(20.0f, 0.0f, 5.0f));
    Engine::Step();
    EXPECT_EQ(a->particles()[1].position, Vector3(20.0f, 0.5f, 5.0f));
    EXPECT_EQ(c->particles()[1].position, Vector3(30.0f, 0.5f, 5.0f));
}

TEST_F(BakeMeshTest, SmallerSystemsKeepTheirOwnParticleCount) {
    // The first system holds more particles than the others: they must not gain phantom
    // particles or lose live ones when written back.
    MakeSkin();
    ParticleSystem* a = MakeSystem(Still(), 4);
    ParticleSystem* b = MakeSystem(Still(), 2);
    ParticleSystem* c = MakeSystem(Still(), 0);
    ParticleBakeMesh* baker = MakeBaker(a, b, c);
    Engine::Step();
    EXPECT_EQ(a->particleCount(), 4);
    EXPECT_EQ(b->particleCount(), 2);
    EXPECT_EQ(c->particleCount(), 0);
    EXPECT_EQ(b->particles()[1].position, Vector3(25.0f, 0.0f, 5.0f));

    // And a larger second system: its particles past the first's count stay as they are.
    b->Emit(4);
    const Vector3 beyond = b->particles()[5].position;
    baker->SnapParticles();
    EXPECT_EQ(b->particleCount(), 6);
    EXPECT_EQ(b->particles()[5].position, beyond);

    // With one system missing nothing is touched.
    baker->parSym[2] = nullptr;
    a->particles()[0].position = Vector3(-1.0f);
    baker->SnapParticles();
    EXPECT_EQ(a->particles()[0].position, Vector3(-1.0f));
}

// ---------------------------------------------------------------- ParticleMoveToDestination

TEST_F(EffectsTest, DestinationGoesIntoCustomDataAndSteers) {
    ParticleDesc d = Still();
    d.attraction = {.enabled = true, .strength = 3.0f, .worldSpace = true};
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({4.0f, 2.0f, 0.0f});
    ParticleSystem* ps = MakeSystem(d, 5);
    auto* mover = ps->gameObject()->AddComponent<ParticleMoveToDestination>();
    mover->_targetDest = target->transform();
    Engine::Step();
    ASSERT_EQ(mover->m_System.get(), ps);
    for (const Vector4& v : ps->customData()) EXPECT_EQ(v, Vector4(4.0f, 2.0f, 0.0f, 0.0f));
    Seconds(2.0f);
    EXPECT_LT(glm::distance(ps->particles()[0].position, Vector3(4.0f, 2.0f, 0.0f)), 0.1f);

    // Once the target counts as set, the stream is left alone.
    mover->m_TargetSet = true;
    target->transform()->SetPosition({-4.0f, 0.0f, 0.0f});
    Engine::Step();
    EXPECT_EQ(ps->customData()[0], Vector4(4.0f, 2.0f, 0.0f, 0.0f));
}
