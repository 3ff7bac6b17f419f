/*
 * Draws one red unlit quad into a 32×32 render target that a camera clears to blue, then reads the
 * target back to check a covered pixel, an uncovered one and the number of draw calls.
 */
#include "tests/render/gl_fixture.h"

namespace eng::test {

class RenderSmoke : public GlTest {};

TEST_F(RenderSmoke, UnlitQuadReadBack) {
    MeshData quad;
    quad.positions = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    quad.normals.assign(4, Vector3(0, 0, -1));
    quad.submeshes = {{0, 1, 2, 0, 2, 3}};
    MeshHandle mesh = r().CreateMesh(quad);
    MaterialHandle mat = r().CreateMaterial(r().FindShader(kShaderUnlit));
    r().SetColor(mat, PropertyToID("_Color"), Color(1, 0, 0, 1));
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 32, .height = 32, .depth = true});
    Camera cam;
    cam.position = {0, 0, -5};
    cam.clearColor = Color(0, 0, 1, 1);
    cam.target = rt;
    r().BeginFrame(64, 64, 0.0f);
    r().AddCamera(cam);
    r().Submit(DrawItem{.mesh = mesh, .material = mat});
    r().EndFrame();
    Image img = r().ReadPixels(rt);
    // (16, 16) lies at the middle of the target, where the quad around the origin lands; the
    // corner pixel is outside it and keeps the clear colour.
    EXPECT_LE(ColorDistance(img.GetPixel(16, 16), Color(1, 0, 0)), 2);
    EXPECT_LE(ColorDistance(img.GetPixel(0, 0), Color(0, 0, 1)), 2);
    EXPECT_EQ(r().stats().drawCalls, 1);
}

} // namespace eng::test
