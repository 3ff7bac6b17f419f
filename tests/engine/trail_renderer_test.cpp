// Trail renderer: the points a moving object lays and how long they stay, the ring's cap,
// the strip's taper, fade and facing, a still object's trail running out, and steady
// frames drawn without heap allocation.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/render/scene/scene_render.h"
#include "tests/engine/particles_alloc.h"

using namespace eng;

namespace {

class TrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        renderer = std::make_unique<Renderer>(CreateNullRenderDevice());
        Renderer::SetCurrent(renderer.get());
        RenderSystem::Install(renderer.get());
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0.0f, 0.0f, -5.0f});
        cam->AddComponent<SceneCamera>();
        trail = GameObject::Create("mover")->AddComponent<TrailRenderer>();
        trail->time = 0.5f;
        trail->minVertexDistance = 0.05f;
        trail->startWidth = 0.2f;
        trail->endWidth = 0.0f;
    }
    void TearDown() override {
        Engine::Shutdown();
        RenderSystem::Uninstall();
        renderer.reset();
    }
    // Moves the trail's object along x at `speed` units per second for `frames` frames.
    void Move(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            trail->transform()->Translate({speed / 60.0f, 0.0f, 0.0f});
            Engine::Step();
        }
    }
    std::unique_ptr<Renderer> renderer;
    TrailRenderer* trail = nullptr;
};

} // namespace

TEST_F(TrailTest, PointsAreLaidByDistanceAndLiveTheirTime) {
    Move(1.5f, 20); // 0.5 units in a third of a second: a point each 0.05
    EXPECT_NEAR(trail->positionCount(), 10, 1);
    for (int i = 1; i < trail->positionCount(); ++i)
        EXPECT_GE(trail->GetPosition(i).x - trail->GetPosition(i - 1).x, 0.05f - 1e-4f) << "oldest first, spaced";
    Move(0.0f, 40); // standing still for 0.67 s: every point has outlived its half second
    EXPECT_LE(trail->positionCount(), 1);
    EXPECT_EQ(trail->Build({0.0f, 0.0f, -5.0f}), 0) << "a still object draws no trail";
    for (int i = 0; i < 30; ++i) {
        trail->transform()->Translate({i % 2 ? 1e-4f : -1e-4f, 0.0f, 0.0f}); // a body settling
        Engine::Step();
    }
    EXPECT_EQ(trail->Build({0.0f, 0.0f, -5.0f}), 0) << "nor one that only jitters";
}

TEST_F(TrailTest, TheRingKeepsTheNewestPoints) {
    trail->Clear();
    Move(30.0f, 30); // far more points than the ring holds
    EXPECT_EQ(trail->positionCount(), trail->maxPoints);
    EXPECT_NEAR(trail->GetPosition(trail->positionCount() - 1).x, trail->transform()->position().x, 1e-4f);
}

TEST_F(TrailTest, TheStripTapersAndFadesTowardsTheTailAndFacesTheCamera) {
    trail->startColor = Color(1.0f, 0.5f, 0.5f, 1.0f);
    trail->endColor = Color(1.0f, 0.5f, 0.5f, 0.0f);
    Move(1.5f, 20);
    const int n = trail->Build({0.0f, 0.0f, -5.0f});
    ASSERT_GE(n, 4);
    const auto& v = trail->vertices();
    auto width = [&](int pair) { return glm::distance(v[2 * pair].position, v[2 * pair + 1].position); };
    EXPECT_NEAR(width(n / 2 - 1), 0.2f, 0.01f) << "full width at the object";
    EXPECT_LT(width(0), width(n / 2 - 1) * 0.5f) << "narrow at the tail";
    EXPECT_GT(UnpackColor(v.back().color).a, 0.9f);
    EXPECT_LT(UnpackColor(v.front().color).a, UnpackColor(v.back().color).a);
    // Moving along x seen along z: the strip spreads in y, flat to the camera.
    EXPECT_NEAR(v[2].position.z, v[3].position.z, 1e-4f);
    EXPECT_GT(std::abs(v[2].position.y - v[3].position.y), 0.0f);
}

TEST_F(TrailTest, SteadyFramesDrawWithoutAllocating) {
    Move(1.5f, 60); // the ring has cycled, the mesh has been made and grown
    test::StartCountingAllocations();
    Move(1.5f, 60);
    EXPECT_EQ(test::StopCountingAllocations(), 0);
    EXPECT_GE(RenderSystem::lastStats().meshUploads, 1) << "the trail was uploaded for drawing";
}
