// A bottle template drawn through the real GL renderer: frost is painted into the
// bottle's own mask exactly where the brush touched the glass and builds up over repeated
// paints; the bands show through the glass in pouring order; the liquid plane ripples only
// while shaken and is published as "_liquid". With GLACIMEL_RENDER_DUMP=<folder> the
// pictures are written there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/platform/sdl/sdl_window.h"
#include "content/art/art_kit.h"
#include "game/bottle/liquid_buffer.h"
#include "tests/game/bottle_fixture.h"

namespace bottle_testing {

namespace {

using eng::Color;
using eng::Vector3;
using eng::Vector4;

class BottleRender : public BottleWorld {
protected:
    void SetUp() override {
        testing_support::GameWorld::SetUp();
        std::string error;
        eng::WindowDesc desc;
        desc.offscreen = true;
        desc.width = kWidth;
        desc.height = kHeight;
        window_ = eng::SdlWindow::Create(desc, &error);
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << error;
        auto device = eng::CreateGlRenderDevice(eng::SdlWindow::GlLoader(), &error);
        if (!device) GTEST_SKIP() << "no GL device: " << error;
        UseRenderer(std::make_unique<eng::Renderer>(std::move(device)));
        eng::RenderSystem::SetScreenSize(kWidth, kHeight);
    }
    void TearDown() override {
        BottleWorld::TearDown();
        window_.reset();
    }

    // Brush globals as the spray painter sets them.
    void Brush(Vector3 center, float radius, float strength) {
        r().SetGlobalVector(eng::PropertyToID("_PainterCenter"), Vector4(center, 1.0f));
        r().SetGlobalFloat(eng::PropertyToID("_Radius"), radius);
        r().SetGlobalFloat(eng::PropertyToID("_Hardness"), 0.5f);
        r().SetGlobalFloat(eng::PropertyToID("_Strength"), strength);
        r().SetGlobalInt(eng::PropertyToID("BlendOp"), 0);
    }

    // A camera over the grey backdrop, at pos looking at target.
    eng::SceneCamera* Camera(Vector3 pos, Vector3 target) {
        eng::GameObject* cam = eng::GameObject::Create("Camera");
        auto* camera = cam->AddComponent<eng::SceneCamera>();
        camera->settings.clearColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
        cam->transform()->SetPosition(pos);
        cam->transform()->LookAt(target);
        return camera;
    }

    static void Dump(const eng::Image& img, const std::string& name) {
        if (const char* dir = std::getenv("GLACIMEL_RENDER_DUMP")) eng::WritePng(std::string(dir) + "/" + name + ".png", img);
    }

    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    std::unique_ptr<eng::SdlWindow> window_;
};

TEST_F(BottleRender, FrostIsPaintedOnlyWhereTheBrushTouchedAndBuildsUp) {
    BottleItem* b = Make();
    // The front of the glass (towards −z) at mid-body height.
    const float y = 0.5f;
    const float radius = b->GetInside().RadiusAt(y) + 0.035f;
    Brush(Vector3(0.0f, y, -radius), 0.12f, 0.3f);
    b->FreezePaint();
    eng::Image first = r().ReadPixels(b->GetFreezeMaskUndilated());
    Dump(first, "bottle_freeze_mask");
    ASSERT_EQ(first.width, b->_texSize);

    // Every painted texel lies around u = 0.25 (the lathe's −z side), none elsewhere.
    int painted = 0, strays = 0;
    float peak = 0.0f;
    for (int ty = 0; ty < first.height; ++ty)
        for (int tx = 0; tx < first.width; ++tx) {
            const float v = first.GetPixel(tx, ty).r;
            if (v <= 0.02f) continue;
            ++painted;
            peak = std::max(peak, v);
            const float u = (static_cast<float>(tx) + 0.5f) / static_cast<float>(first.width);
            if (std::fabs(u - 0.25f) > 0.12f) ++strays;
        }
    EXPECT_GT(painted, 10);
    EXPECT_LT(painted, first.width * first.height / 8);
    EXPECT_EQ(strays, 0);
    EXPECT_NEAR(peak, 0.3f, 0.05f);

    // The same stamp again adds to what is there; the dilated copy only widens it.
    b->FreezePaint();
    eng::Image second = r().ReadPixels(b->GetFreezeMaskUndilated());
    float peak2 = 0.0f;
    for (int ty = 0; ty < second.height; ++ty)
        for (int tx = 0; tx < second.width; ++tx) peak2 = std::max(peak2, second.GetPixel(tx, ty).r);
    EXPECT_NEAR(peak2, 0.6f, 0.06f);
    eng::Image dilated = r().ReadPixels(b->GetFreezeMask());
    int widened = 0;
    for (int ty = 0; ty < dilated.height; ++ty)
        for (int tx = 0; tx < dilated.width; ++tx) widened += dilated.GetPixel(tx, ty).r > 0.02f;
    EXPECT_GE(widened, painted);
}

// The glass draws frost and the final stencil with its own shader, taken on once there is
// either: sprayed frost turns the glass white there, then the stencil paints over it.
TEST_F(BottleRender, SprayedFrostAndTheFinalStencilShowOnTheGlass) {
    eng::SceneCamera* camera = Camera({0.0f, 0.5f, -2.6f}, {0.0f, 0.5f, 0.0f});
    BottleItem* b = Make();
    b->HideCap();
    const float y = 0.5f;
    const Vector3 front(0.0f, y, -(b->GetInside().RadiusAt(y) + 0.035f));
    auto glassAt = [&] {
        eng::Engine::RunFrames(1);
        const Vector3 s = camera->WorldToScreenPoint(front);
        return r().ReadScreen().GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    const Color clear = glassAt();
    EXPECT_LT(clear.r, 0.7f) << "clear glass over the grey backdrop";

    Brush(front, 0.15f, 1.0f);
    b->FreezePaint();
    const Color frosted = glassAt();
    EXPECT_GT(frosted.r, 0.8f) << "frost where it was sprayed";
    EXPECT_GT(frosted.b, 0.8f);

    const eng::TextureHandle red = r().CreateTexture(eng::TextureDesc{.width = 1, .height = 1, .name = "red"});
    r().SetPixel(red, 0, 0, Color(1.0f, 0.0f, 0.0f, 1.0f));
    r().ApplyTexture(red);
    b->SetBottleStencil(red);
    const Color stencilled = glassAt();
    EXPECT_GT(stencilled.r, 0.8f) << "the stencil over the frost";
    EXPECT_LT(stencilled.g, 0.3f);
    r().DestroyTexture(red);
}

TEST_F(BottleRender, BandsShowThroughTheGlassInPouringOrder) {
    eng::SceneCamera* camera = Camera({0.0f, 0.68f, -2.6f}, {0.0f, 0.62f, 0.0f});
    BottleItem* b = Make();
    b->HideCap();
    for (int i = 1; i <= 20; ++i) b->SetFillLiquidLevel(0.02f * static_cast<float>(i), Color::FromHex("#FF4D6D"));
    for (int i = 21; i <= 35; ++i) b->SetFillLiquidLevel(0.02f * static_cast<float>(i), Color::FromHex("#5B6CFF"));
    eng::Engine::RunFrames(2);
    eng::Image img = r().ReadScreen();
    Dump(img, "bottle_two_syrups");
    auto at = [&](float wy) {
        Vector3 s = camera->WorldToScreenPoint(Vector3(0.0f, wy, -0.3f));
        return img.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    // Red in the lower band, blue above it (the liquid spans about 0.05 .. 0.95 units).
    const float lo = 0.05f, hi = b->_liquidFill->bounds().max().y;
    Color low = at(lo + (hi - lo) * 0.2f), mid = at(lo + (hi - lo) * 0.55f);
    EXPECT_GT(low.r, low.b + 0.2f) << "lower band";
    EXPECT_GT(mid.b, mid.r + 0.1f) << "upper band";
}

TEST_F(BottleRender, TheLiquidPlaneRipplesOnlyWhileShakenAndIsPublished) {
    using Tessary::HyperCasual::Glacimel::LiquidBuffer;
    const int accel = BottleItem::Key_LiquidAcceleration;
    r().SetGlobalVector(accel, Vector4(0.0f));
    eng::GameObject* go = eng::GameObject::Create("LiquidBuffer");
    auto* plane = go->AddComponent<LiquidBuffer>();
    plane->liquidPlaneMat = Tessary::Content::Art::ShaderMaterial("test.liquidPlane", "liquid_plane");
    eng::Engine::RunFrames(1);
    const eng::RenderTextureHandle rt = plane->liquidRT;
    ASSERT_TRUE(r().IsValid(rt));
    EXPECT_EQ(r().GetGlobalTexture(LiquidBuffer::Key_Liquid), r().ColorTexture(rt));
    // Spread of the ripple height (blue) over the plane.
    auto spread = [&] {
        const eng::Image img = r().ReadPixels(rt);
        EXPECT_EQ(img.width, LiquidBuffer::texSize);
        float lo = 1.0f, hi = 0.0f;
        for (int y = 0; y < img.height; y += 8)
            for (int x = 0; x < img.width; x += 8) {
                lo = std::min(lo, img.GetPixel(x, y).b);
                hi = std::max(hi, img.GetPixel(x, y).b);
            }
        return hi - lo;
    };
    EXPECT_LT(spread(), 0.02f) << "at rest the surface is flat";
    r().SetGlobalVector(accel, Vector4(2.0f, 0.0f, 1.0f, 0.0f));
    eng::Engine::RunFrames(1);
    EXPECT_GT(spread(), 0.3f) << "shaken, it ripples";

    eng::Object::Destroy(go);
    eng::Engine::RunFrames(1);
    EXPECT_FALSE(r().IsValid(rt));
    EXPECT_FALSE(r().GetGlobalTexture(LiquidBuffer::Key_Liquid)) << "nothing samples a freed target";
}

} // namespace

} // namespace bottle_testing
