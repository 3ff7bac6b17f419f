// The reveal's silhouette through the real shader: dark above the published progress,
// the model's own colour below it, inside the published box.
#include <gtest/gtest.h>

#include "engine/render/meshgen/meshgen.h"
#include "tests/render/gl_fixture.h"

namespace eng::test {

namespace {

// Renders a red column with the silhouette shader into an off-screen target and judges single
// pixels of the image read back. Setup fixes the mesh, camera and published box; each Draw then
// changes only the progress, and At finds the pixel for a height on the column.
class SilhouetteRender : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the code
        // below would go on regardless.
        if (IsSkipped()) return;
        ASSERT_GT(r().LoadShaderDirectory(GLACIMEL_ASSETS_DIR "/shaders"), 0);
        // A red column one unit tall standing on y = 0, facing the camera.
        MeshData box = meshgen::RoundedBox({0.6f, 1.0f, 0.6f}, 0.05f);
        // Lifts the box from y = -0.5..0.5 to 0..1, matching the published centre and size, so a
        // progress of 0.5 puts the edge at y = 0.5.
        meshgen::Transform(box, glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.5f, 0.0f)));
        meshgen::SetColor(box, Color{0.9f, 0.15f, 0.15f, 1.0f});
        mesh_ = r().CreateMesh(box, "column");
        material_ = r().CreateMaterial(r().FindShader("silhouette"));
        r().SetGlobalVector(PropertyToID("_silhouetteBounds"), {0.6f, 1.0f, 0.6f, 0.0f});
        r().SetGlobalVector(PropertyToID("_silhouetteCenter"), {0.0f, 0.5f, 0.0f, 0.0f});
        camera_.position = {0.0f, 0.5f, -2.6f};
        camera_.fieldOfView = 40.0f;
        camera_.clearColor = Color{0.5f, 0.5f, 0.5f, 1.0f};
        rt_ = r().CreateRenderTexture({.width = 96, .height = 128, .depth = true});
        camera_.target = rt_;
    }
    Image Draw(float progress) {
        r().SetGlobalFloat(PropertyToID("_silhouetteProgress"), progress);
        r().BeginFrame(64, 64, 0.0f);
        r().AddCamera(camera_);
        r().Submit(DrawItem{.mesh = mesh_, .material = material_});
        r().EndFrame();
        return r().ReadPixels(rt_);
    }
    Color At(const Image& img, float y) {
        // z = -0.3 is the front face, half the 0.6 depth towards the camera. The size must match
        // the render texture's.
        Vector3 s = camera_.WorldToScreenPoint(Vector3(0.0f, y, -0.3f), Vector2(96.0f, 128.0f));
        return img.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // The grey clear colour passes neither this test nor Dark, so a probe that misses the column
    // fails.
    static bool Reddish(Color c) { return c.r > 0.45f && c.r > c.g + 0.25f && c.r > c.b + 0.25f; }
    static bool Dark(Color c) { return c.r < 0.35f && c.g < 0.3f && c.b < 0.4f; }

    MeshHandle mesh_;
    MaterialHandle material_;
    Camera camera_;
    RenderTextureHandle rt_;
};

} // namespace

TEST_F(SilhouetteRender, HalfFilledShowsTheColourBelowAndTheSilhouetteAbove) {
    const Image half = Draw(0.5f);
    EXPECT_TRUE(Reddish(At(half, 0.2f)));
    EXPECT_TRUE(Dark(At(half, 0.8f)));
    const Image none = Draw(0.0f);
    EXPECT_TRUE(Dark(At(none, 0.2f)));
    const Image full = Draw(1.0f);
    EXPECT_TRUE(Reddish(At(full, 0.8f)));
}

} // namespace eng::test
