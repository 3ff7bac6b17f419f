// Particles drawn offscreen: billboards and mesh particles land where their particles
// are, in their colours, over an untouched background.
#include "tests/render/gl_fixture.h"

#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/render/meshgen/meshgen.h"

namespace eng::test {

// Adds a running engine to the GL window and renderer, because the bursts are components on game
// objects. Each test makes its bursts first and then draws them all in one frame with Draw.
class ParticlesRender : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip inside the base set-up returns from that function alone, so it has to be checked
        // here before the engine is started.
        if (IsSkipped()) return;
        Engine::Init({});
        Random::InitState(5);
    }
    void TearDown() override {
        // Tear-down also runs after a skip, when the engine was never started. The engine goes
        // down first, while the renderer still exists.
        if (Engine::initialized()) Engine::Shutdown();
        GlTest::TearDown();
    }

    // A still burst at x, sized 1, in one colour.
    static ParticleSystem* Burst(float x, Color color, ParticleRenderMode mode) {
        ParticleDesc d;
        // With no speed, no emission over time and no automatic start, the particles are exactly
        // the five from Emit, all resting at the object's position.
        d.main = {.startLifetime = 10.0f, .startSpeed = 0.0f, .startSize = 1.0f, .startColor = color, .playOnAwake = false};
        d.emission = {.rateOverTime = 0.0f};
        d.shape = {.type = ParticleShapeType::Point};
        d.renderer.mode = mode;
        GameObject* go = GameObject::Create("burst");
        go->transform()->SetPosition({x, 0.0f, 0.0f});
        auto* ps = go->AddComponent<ParticleSystem>(d);
        ps->Emit(5);
        return ps;
    }

    Image Draw(std::initializer_list<ParticleSystem*> systems) {
        RenderTextureHandle rt = r().CreateRenderTexture({.width = 64, .height = 64, .depth = true});
        Camera cam;
        cam.position = {0.0f, 0.0f, -10.0f};
        cam.orthographic = true;
        // That makes 12.8 pixels to a unit, with world 0 in the middle: Column(-1.5) is 1 / 5 * 64
        // = 12.8, cut to 12, and Column(1.5) is 51.
        cam.orthographicSize = 2.5f; // 5 world units across 64 pixels
        cam.clearColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
        cam.target = rt;
        r().BeginFrame(64, 64, 0.0f);
        r().AddCamera(cam);
        // Systems have to be submitted between BeginFrame and EndFrame, and the pixels are read
        // once the frame has ended.
        for (ParticleSystem* ps : systems) EXPECT_TRUE(ps->Submit(r()));
        r().EndFrame();
        return r().ReadPixels(rt);
    }

    // Pixel column of world x.
    static int Column(float x) { return static_cast<int>((x + 2.5f) / 5.0f * 64.0f); }
};

TEST_F(ParticlesRender, BillboardsAndMeshesDrawInTheirColoursWhereTheyAre) {
    ParticleSystem* sprites = Burst(-1.5f, Color(1.0f, 0.0f, 0.0f, 1.0f), ParticleRenderMode::Billboard);
    ParticleSystem* meshes = Burst(1.5f, Color(0.0f, 1.0f, 0.0f, 1.0f), ParticleRenderMode::Mesh);
    meshes->SetMesh(meshgen::Sphere(0.5f, 12, 8));
    // The material's own colour is left alone, so the green expected below has to come from the
    // particles.
    meshes->SetMaterial(r().CreateMaterial(r().FindShader(kShaderUnlit)));
    Image img = Draw({sprites, meshes});
    MaybeDump(img, "particles");
    EXPECT_LE(ColorDistance(img.GetPixel(Column(-1.5f), 32), Color(1.0f, 0.0f, 0.0f)), 8) << "sprite centre";
    EXPECT_LE(ColorDistance(img.GetPixel(Column(1.5f), 32), Color(0.0f, 1.0f, 0.0f)), 8) << "mesh centre";
    EXPECT_LE(ColorDistance(img.GetPixel(32, 32), Color(0.0f, 0.0f, 1.0f)), 2) << "nothing between them";
    // Row 60 lies about 2.2 units above the centre, well outside a sprite that reaches half a
    // unit.
    EXPECT_LE(ColorDistance(img.GetPixel(Column(-1.5f), 60), Color(0.0f, 0.0f, 1.0f)), 2) << "nothing above";
    // The soft sprite fades at its rim: a pixel 0.45 units out is a blend of red and blue.
    Color rim = img.GetPixel(Column(-1.5f + 0.45f), 32);
    EXPECT_GT(rim.r, 0.05f);
    EXPECT_GT(rim.b, 0.05f);
    // One call for each system, not one for each of the ten particles.
    EXPECT_EQ(r().stats().drawCalls, 2);
}

TEST_F(ParticlesRender, StretchedBillboardsRunAlongTheVelocity) {
    ParticleSystem* ps = Burst(0.0f, Color(1.0f, 1.0f, 0.0f, 1.0f), ParticleRenderMode::StretchedBillboard);
    // Hard edges keep the full colour up to the border, so the points below are either wholly
    // inside or wholly outside.
    ps->desc().renderer.softCircle = false;
    ps->desc().renderer.lengthScale = 4.0f; // 4 units long, 1 wide
    // The burst was emitted without speed and so has no direction to stretch along. The velocity
    // is set by hand, and as no update runs before the draw, the particles stay at the origin.
    for (Particle& p : ps->particles()) p.velocity = Vector3(0.0f, 1.0f, 0.0f);
    Image img = Draw({ps});
    MaybeDump(img, "particles_stretched");
    const Color yellow(1.0f, 1.0f, 0.0f);
    EXPECT_LE(ColorDistance(img.GetPixel(32, 32 + 22), yellow), 8) << "1.7 units up: inside the streak";
    // The two points together fix the direction: a streak lying along x would miss the upper one
    // and cover this one.
    EXPECT_LE(ColorDistance(img.GetPixel(32 + 11, 32), Color(0.0f, 0.0f, 1.0f)), 2) << "0.85 units aside: outside";
}

} // namespace eng::test
