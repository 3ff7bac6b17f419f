// The GL device keeps at most two frames in flight: a renderer that submits frames much
// faster than the rasteriser draws them waits at the start of each frame for the one
// before last, so the work still queued at any moment is about two frames' worth.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/render.h"

namespace {

using namespace eng;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

TEST(FrameFence, QueuedWorkStaysWithinTwoFrames) {
    std::string error;
    auto window = SdlWindow::Create(WindowDesc{.width = 540, .height = 960, .offscreen = true}, &error);
    if (!window) GTEST_SKIP() << "no offscreen GL: " << error;
    auto device = CreateGlRenderDevice(SdlWindow::GlLoader(), &error);
    if (!device) GTEST_SKIP() << "no GL device: " << error;
    Renderer r(std::move(device));
    MeshData quad;
    quad.positions = {{-6, -6, 0}, {-6, 8, 0}, {6, 8, 0}, {6, -6, 0}};
    quad.normals.assign(4, Vector3(0, 0, -1));
    quad.submeshes = {{0, 1, 2, 0, 2, 3}};
    MeshHandle mesh = r.CreateMesh(quad);
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    Camera camera;
    camera.position = {0.0f, 1.0f, -6.0f};
    camera.fieldOfView = 42.0f;
    // A frame of many full-screen layers, each nearer than the last so none is culled by
    // depth: its drawing costs far more than its submission.
    auto frame = [&] {
        r.BeginFrame(540, 960, 0.0f);
        r.AddCamera(camera);
        for (int i = 0; i < 24; ++i)
            r.Submit(DrawItem{.mesh = mesh, .material = mat, .world = glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.0f, 3.0f - 0.1f * i))});
        r.EndFrame();
    };
    frame();
    r.device().Finish();

    constexpr int kFrames = 12;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kFrames; ++i) frame();
    const double submitting = Seconds(start);
    const Clock::time_point drain = Clock::now();
    r.device().Finish();
    const double draining = Seconds(drain);
    // With the fence, the loop waits out all but the last two frames and the drain is about
    // two frames; queued freely, the loop returns at once and the drain is all twelve.
    EXPECT_LT(draining, submitting * 0.5) << "submitting " << submitting << " s, draining " << draining << " s";
    r.DestroyMesh(mesh);
    r.DestroyMaterial(mat);
}

} // namespace
