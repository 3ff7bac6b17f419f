// Fog and sky through the render system: the active scene's settings reach the renderer,
// and steady frames with both on allocate nothing. Drawing switched off opens no frame.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/scene/scene_render.h"
#include "tests/engine/particles_alloc.h"

namespace eng {

namespace {

class RenderEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        RenderSystem::Install(&renderer);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0.0f, 1.0f, -6.0f});
        cam->AddComponent<SceneCamera>()->settings.clearFlags = ClearFlags::Skybox;
        auto* prop = GameObject::Create("Prop")->AddComponent<MeshRenderer>();
        prop->mesh = renderer.CreateMesh(meshgen::Sphere(0.5f, 12, 8));
        prop->ownsMesh = true;
        prop->materials = {renderer.CreateMaterial(renderer.FindShader(kShaderToon))};
        sky = renderer.CreateMaterial(renderer.FindShader(kShaderSky));
    }
    void TearDown() override {
        Engine::Shutdown();
        RenderSystem::Uninstall();
    }
    Renderer renderer{CreateNullRenderDevice()};
    MaterialHandle sky;
    const Fog haze{.enabled = true, .color = Color::FromHex("#FFE6F2"), .startDistance = 12.0f, .endDistance = 90.0f};
};

} // namespace

TEST_F(RenderEnvironment, TheActiveScenesFogAndSkyReachTheRenderer) {
    Scene level = SceneManager::CreateScene("Level");
    RenderSettings::SetFog(level, haze);
    RenderSettings::SetSky(level, sky);
    Engine::RunFrames(1);
    EXPECT_FALSE(renderer.fog().enabled) << "the level is loaded but not active";
    SceneManager::SetActiveScene(level);
    Engine::RunFrames(1);
    EXPECT_EQ(renderer.fog(), haze);
    EXPECT_EQ(renderer.sky(), sky);
    const int draws = RenderSystem::lastStats().drawCalls;
    EXPECT_EQ(draws, 2) << "the prop and the sky";

    // A destroyed sky material draws no sky and raises no error each frame.
    renderer.DestroyMaterial(sky);
    Engine::RunFrames(1);
    EXPECT_FALSE(renderer.sky().IsSet());

    // Unloading the level takes its settings with it.
    SceneManager::SetActiveScene(SceneManager::CreateScene("Menu"));
    SceneManager::UnloadSceneAsync(level);
    Engine::RunFrames(2);
    EXPECT_FALSE(renderer.fog().enabled);
    EXPECT_FALSE(RenderSettings::fog(level).enabled);
}

TEST_F(RenderEnvironment, SteadyFramesWithFogAndSkyAllocateNothingAndUploadNothing) {
    Scene level = SceneManager::CreateScene("Level");
    RenderSettings::SetFog(level, haze);
    RenderSettings::SetSky(level, sky);
    SceneManager::SetActiveScene(level);
    Engine::RunFrames(10); // warm-up: buffers reach their size
    test::StartCountingAllocations();
    Engine::RunFrames(30);
    EXPECT_EQ(test::StopCountingAllocations(), 0);
    EXPECT_EQ(RenderSystem::lastStats().uploads(), 0);
}

// A headless run switches drawing off: no frame opens, so nothing is submitted or drawn,
// until the next install.
TEST_F(RenderEnvironment, WithDrawingOffNoFrameOpensUntilTheNextInstall) {
    Engine::RunFrames(1);
    const int64_t frames = renderer.frameIndex();
    RenderSystem::SetDrawing(false);
    Engine::RunFrames(3);
    EXPECT_EQ(renderer.frameIndex(), frames);
    EXPECT_FALSE(renderer.inFrame());
    RenderSystem::Install(&renderer);
    Engine::RunFrames(1);
    EXPECT_EQ(renderer.frameIndex(), frames + 1);
    EXPECT_GE(RenderSystem::lastStats().drawCalls, 1);
}

} // namespace eng
