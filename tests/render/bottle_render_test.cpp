// The bottle's look through the real shaders: liquid bands under the level, clear glass
// above it, what is inside showing through the syrup, the top surface seen from above,
// and the freeze mask painted through a command buffer.
#include <gtest/gtest.h>

#include "engine/render/meshgen/meshgen.h"
#include "tests/render/gl_fixture.h"

namespace eng::test {

namespace {

const Color kBackground{0.5f, 0.5f, 0.5f, 1.0f};
const Color kRed{0.9f, 0.1f, 0.1f, 1.0f};
const Color kBlue{0.1f, 0.2f, 0.9f, 1.0f};

class BottleRender : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_GT(r().LoadShaderDirectory(GLACIMEL_ASSETS_DIR "/shaders"), 0);
        std::vector<Vector2> outer = meshgen::BottleProfile(meshgen::BottleShape::Classic);
        glassData_ = meshgen::Lathe(outer, {.segments = 32, .capStart = true});
        std::vector<Vector2> inner = meshgen::OffsetProfile(outer, 0.03f);
        // The liquid fills the body only, up to where the shoulder starts narrowing.
        std::vector<Vector2> body;
        for (Vector2 p : inner)
            if (p.y <= 0.62f) body.push_back(p);
        liquidData_ = meshgen::Lathe(body, {.segments = 32, .capStart = true, .capEnd = true});
        glass_ = r().CreateMesh(glassData_, "glass");
        liquid_ = r().CreateMesh(liquidData_, "liquid");
        glassMat_ = r().CreateMaterial(r().FindShader("glass"));
        liquidMat_ = r().CreateMaterial(r().FindShader("liquid"));
        // Eight rows, crisp: the bottom quarter red, the second quarter blue, the rest
        // white (above the level, never seen).
        bands_ = r().CreateTexture(TextureDesc{.width = 1, .height = 8, .filter = FilterMode::Point});
        for (int y = 0; y < 8; ++y) r().SetPixel(bands_, 0, y, y < 2 ? kRed : y < 4 ? kBlue : Color::White());
        r().ApplyTexture(bands_);
        r().SetTexture(liquidMat_, PropertyToID("_MainTex"), bands_);
        liquidBlock_ = r().CreatePropertyBlock();
        r().SetFloat(liquidBlock_, PropertyToID("_LiquidLevel"), 0.5f);
        Bounds b = liquidData_.bounds();
        r().SetGlobalVector(PropertyToID("_bottleBboxSize"), Vector4(b.size(), 0.0f));

        camera_.position = {0.0f, 0.45f, -2.6f};
        camera_.fieldOfView = 40.0f;
        camera_.clearColor = kBackground;
        rt_ = r().CreateRenderTexture({.width = 96, .height = 128, .depth = true});
        camera_.target = rt_;
    }

    // `inside`: extra opaque items drawn in the same frame (a candy in the syrup).
    void Frame(std::initializer_list<DrawItem> inside = {}) {
        r().BeginFrame(64, 64, 0.0f);
        r().AddCamera(camera_);
        for (const DrawItem& item : inside) r().Submit(item);
        r().Submit(DrawItem{.mesh = liquid_, .material = liquidMat_, .block = liquidBlock_});
        r().Submit(DrawItem{.mesh = glass_, .material = glassMat_, .block = glassBlock_});
        r().EndFrame();
    }

    // The pixel on the bottle's axis at height y (front surface).
    Color At(const Image& img, float y) { return AtPoint(img, Vector3(0.0f, y, -0.2f)); }
    Color AtPoint(const Image& img, Vector3 p) {
        Vector3 s = camera_.WorldToScreenPoint(p, Vector2(96.0f, 128.0f));
        return img.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // Height at a fraction of the liquid mesh's height.
    float H(float f) const {
        const Bounds b = liquidData_.bounds();
        return b.min().y + (b.max().y - b.min().y) * f;
    }

    MeshData glassData_, liquidData_;
    MeshHandle glass_, liquid_;
    MaterialHandle glassMat_, liquidMat_;
    TextureHandle bands_;
    PropertyBlockHandle liquidBlock_, glassBlock_;
    Camera camera_;
    RenderTextureHandle rt_;
};

bool Dominant(Color c, float Color::*channel) {
    float v = c.*channel;
    float others = std::max({c.r == v ? 0.0f : c.r, c.g == v ? 0.0f : c.g, c.b == v ? 0.0f : c.b});
    return v > 0.3f && v > others + 0.25f;
}

} // namespace

TEST_F(BottleRender, LiquidShowsBandsBelowTheLevelAndClearGlassAbove) {
    Frame();
    Image img = r().ReadPixels(rt_);
    MaybeDump(img, "bottle_bands");
    float top = liquidData_.bounds().max().y, bottom = liquidData_.bounds().min().y;
    auto h = [&](float f) { return bottom + (top - bottom) * f; };
    // Bands in pouring order: red at the bottom, blue above it.
    EXPECT_TRUE(Dominant(At(img, h(0.12f)), &Color::r)) << "bottom band";
    EXPECT_TRUE(Dominant(At(img, h(0.37f)), &Color::b)) << "second band";
    // Above the level only glass over the background: no band colour.
    for (float f : {0.62f, 0.8f, 0.95f}) {
        Color c = At(img, h(f));
        EXPECT_LE(ColorDistance(c, kBackground), 60) << "height " << f;
        EXPECT_LT(std::fabs(c.r - c.b), 0.15f) << "height " << f;
    }
    // Outside the bottle: the background, untouched.
    EXPECT_LE(ColorDistance(img.GetPixel(2, 64), kBackground), 1);
}

TEST_F(BottleRender, RaisingTheLevelThroughTheBlockShowsMoreLiquid) {
    Frame();
    float top = liquidData_.bounds().max().y, bottom = liquidData_.bounds().min().y;
    float y = bottom + (top - bottom) * 0.75f;
    EXPECT_LE(ColorDistance(At(r().ReadPixels(rt_), y), kBackground), 60);
    r().SetFloat(liquidBlock_, PropertyToID("_LiquidLevel"), 0.9f);
    Frame();
    // Row 6 of the band texture is white: lit white liquid is far from the grey behind.
    EXPECT_GT(ColorDistance(At(r().ReadPixels(rt_), y), kBackground), 60);
}

TEST_F(BottleRender, ACandyInTheSyrupShowsThroughItTintedByTheBand) {
    MeshHandle ball = r().CreateMesh(meshgen::Sphere(0.06f, 12, 8));
    MaterialHandle green = r().CreateMaterial(r().FindShader(kShaderUnlit));
    r().SetColor(green, PropertyToID("_Color"), Color(0.1f, 0.9f, 0.2f, 1.0f));
    const Vector3 at(0.04f, H(0.12f), 0.0f); // in the red band, off the glass streak
    Frame();
    const Color syrup = AtPoint(r().ReadPixels(rt_), at);
    Frame({DrawItem{.mesh = ball, .material = green, .world = glm::translate(Matrix4(1.0f), at)}});
    Image img = r().ReadPixels(rt_);
    MaybeDump(img, "bottle_candy_inside");
    const Color seen = AtPoint(img, at);
    EXPECT_TRUE(Dominant(syrup, &Color::r)) << "the red band alone";
    EXPECT_GT(seen.g, syrup.g + 0.12f) << "the green candy shows through";
    EXPECT_GT(seen.r, 0.3f) << "seen through red syrup, not in front of it";
}

TEST_F(BottleRender, FromAboveTheTopSurfaceShowsThroughTheWallAboveTheLevel) {
    camera_.position = {0.0f, 1.1f, -1.3f};
    camera_.rotation = glm::angleAxis(glm::radians(30.0f), Vector3(1.0f, 0.0f, 0.0f));
    Frame();
    Image img = r().ReadPixels(rt_);
    MaybeDump(img, "bottle_top_surface");
    // The middle of the surface (level 0.5, the top of the blue band), seen through the
    // front wall above it.
    EXPECT_TRUE(Dominant(AtPoint(img, Vector3(0.0f, H(0.5f), 0.0f)), &Color::b));
    // High on the back wall the view passes over the liquid: only glass.
    EXPECT_LE(ColorDistance(AtPoint(img, Vector3(0.0f, H(0.95f), 0.15f)), kBackground), 60);
}

TEST_F(BottleRender, FreezeMaskPaintsAddsAndErasesThroughTheCommandBuffer) {
    RenderTextureDesc maskDesc{.width = 64, .height = 64};
    RenderTextureHandle mask = r().CreateRenderTexture(maskDesc);
    RenderTextureHandle dilated = r().CreateRenderTexture(maskDesc);
    MaterialHandle paint = r().CreateMaterial(r().FindShader("mask_paint"));
    MaterialHandle dilate = r().CreateMaterial(r().FindShader("mask_dilate"));
    DrawItem glassItem{.mesh = glass_, .material = glassMat_};
    CommandBuffer cb("bottle_maskCommandBuffer");
    cb.SetRenderTarget(mask);
    cb.DrawRenderer(&glassItem, paint, 0);
    cb.SetRenderTarget(dilated);
    cb.Blit(r().ColorTexture(mask), dilated, dilate);

    auto painted = [&](RenderTextureHandle rt) {
        Image img = r().ReadPixels(rt);
        int n = 0;
        for (size_t i = 0; i < img.pixels.size(); i += 4) n += img.pixels[i] > 128 ? 1 : 0;
        return n;
    };
    // The brush sits on the bottle's front at mid height.
    const int center = PropertyToID("_PainterCenter"), radius = PropertyToID("_Radius");
    const int hardness = PropertyToID("_Hardness"), strength = PropertyToID("_Strength");
    const int blendOp = PropertyToID("BlendOp");
    r().SetGlobalVector(center, Vector4(0.0f, 0.3f, -0.3f, 1.0f));
    r().SetGlobalFloat(radius, 0.15f);
    r().SetGlobalFloat(hardness, 0.5f);
    r().SetGlobalFloat(strength, 1.0f);
    r().SetGlobalInt(blendOp, 0);
    r().ExecuteCommandBuffer(cb);
    MaybeDump(r().ReadPixels(dilated), "bottle_mask");
    int first = painted(mask);
    EXPECT_GT(first, 0);
    EXPECT_GE(painted(dilated), first); // dilation only widens

    // The item is read when the buffer runs: moving the bottle moves the stamp's place
    // on it, and the mask is never cleared, so painting adds up.
    glassItem.world = glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.2f, 0.0f));
    r().ExecuteCommandBuffer(cb);
    int second = painted(mask);
    EXPECT_GT(second, first);

    // Reverse-subtract (the brush's Sub mode) erases.
    r().SetGlobalInt(blendOp, 2);
    r().ExecuteCommandBuffer(cb);
    EXPECT_LT(painted(mask), second);
}

TEST_F(BottleRender, EveryAssetShaderCompiles) {
    for (const char* name : {"glass", "liquid", "silhouette", "mask_paint", "mask_dilate", "stencil_overlay", "candy",
                             "eye", "liquid_plane", "syrup_bottle"}) {
        ShaderHandle s = r().FindShader(name);
        ASSERT_TRUE(r().IsValid(s)) << name;
    }
    EXPECT_EQ(r().WarmUpShaders(), 0);
    for (const char* name : {"glass", "liquid", "silhouette", "mask_paint", "mask_dilate", "stencil_overlay", "candy",
                             "eye", "liquid_plane", "syrup_bottle", "Unlit", "Toon", "Particles", "UI", "Blit"}) {
        ShaderHandle s = r().FindShader(name);
        EXPECT_TRUE(r().ShaderReady(s)) << name << ": " << r().ShaderError(s);
    }
}

} // namespace eng::test
