// Renderer benchmarks: the CPU cost of a frame on the null device, and whole frames on
// offscreen GL (llvmpipe) at the game's 540×960, each finished on the device so the
// rasteriser's time counts. The full-screen quad is the budget's unit.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_gl.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/render.h"

namespace {

using namespace eng;

using bench::Gl;
using bench::GlContext;
using bench::kHeight;
using bench::kWidth;
using bench::MainCamera;
using bench::ScreenQuad;

// Small toon props (a 168-triangle sphere each) spread over the view, all visible.
void SubmitProps(Renderer& r, MeshHandle mesh, MaterialHandle mat, int n) {
    // The fixed seed restarts the sequence on every call, so each frame and each run places the
    // props at the same points.
    uint32_t h = 12345u;
    for (int i = 0; i < n; ++i) {
        // A linear congruential step; the unsigned arithmetic wraps at 32 bits, which the sequence
        // relies on.
        h = h * 1664525u + 1013904223u;
        // Shift binds tighter than the mask, so this takes bits 8 to 23 of h, scales them to 0..1
        // and maps them to -1.6..1.6. The lowest bits are left out because they repeat soonest in
        // such a generator.
        float x = static_cast<float>(h >> 8 & 0xffff) / 65535.0f * 3.2f - 1.6f;
        // Bits 16 to 31 give y in the same way, from -1.8 to 3.8.
        float y = static_cast<float>(h >> 16 & 0xffff) / 65535.0f * 5.6f - 1.8f;
        r.Submit(DrawItem{.mesh = mesh, .material = mat, .world = glm::translate(Matrix4(1.0f), Vector3(x, y, 2.0f))});
    }
}

// With no rasteriser behind it, this times the renderer's own work per frame, plus the cheap
// placement arithmetic in SubmitProps.
void BM_NullFrame(benchmark::State& state) {
    Renderer r(CreateNullRenderDevice());
    MeshHandle mesh = r.CreateMesh(meshgen::Sphere(0.15f, 12, 8));
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderToon));
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        r.BeginFrame(kWidth, kHeight, 0.0f);
        r.AddCamera(MainCamera());
        SubmitProps(r, mesh, mat, n);
        r.EndFrame();
    }
    state.counters["draws"] = r.stats().drawCalls;
    // Counts props rather than frames, so the rates for 100 and 1,000 props can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NullFrame)->Arg(100)->Arg(1000);

void BM_GlFullScreenQuad(benchmark::State& state) {
    GlContext* gl = Gl();
    // Without a renderer the benchmark is reported as skipped with an error, and the dereference
    // below is never reached.
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    Renderer& r = *gl->renderer;
    MeshHandle quad = r.CreateMesh(ScreenQuad());
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    for (auto _ : state) {
        r.BeginFrame(kWidth, kHeight, 0.0f);
        r.AddCamera(MainCamera());
        r.Submit(DrawItem{.mesh = quad, .material = mat});
        r.EndFrame();
        r.device().Finish();
    }
    // The renderer belongs to the context from Gl(), not to this function, so the handles are
    // given back by hand; BM_NullFrame can leave that to its local renderer.
    r.DestroyMesh(quad);
    r.DestroyMaterial(mat);
}
BENCHMARK(BM_GlFullScreenQuad)->Unit(benchmark::kMillisecond);

void BM_GlProps(benchmark::State& state) {
    GlContext* gl = Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    Renderer& r = *gl->renderer;
    MeshHandle mesh = r.CreateMesh(meshgen::Sphere(0.15f, 12, 8));
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderToon));
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        r.BeginFrame(kWidth, kHeight, 0.0f);
        r.AddCamera(MainCamera());
        SubmitProps(r, mesh, mat, n);
        r.EndFrame();
        r.device().Finish();
    }
    // Read after the last frame. At 168 triangles a sphere, 100 props alone account for 16,800.
    state.counters["triangles"] = static_cast<double>(r.stats().triangles);
    r.DestroyMesh(mesh);
    r.DestroyMaterial(mat);
}
// The run with 100 props draws the same spheres as BM_GlSkyAndFog, which makes it a reference for
// what the backdrop adds.
BENCHMARK(BM_GlProps)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The street's backdrop behind 100 toon props: 0 a full-screen backdrop quad drawn like
// any mesh (how the street drew its sky before), 1 the renderer's sky (drawn after the
// opaque pass, only where nothing covers it), 2 the sky with linear fog on every prop.
void BM_GlSkyAndFog(benchmark::State& state) {
    GlContext* gl = Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    Renderer& r = *gl->renderer;
    // All three modes create the same resources ahead of the loop, so the setup does not differ
    // between them and is not timed.
    MeshHandle mesh = r.CreateMesh(meshgen::Sphere(0.15f, 12, 8));
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderToon));
    MeshHandle backdrop = r.CreateMesh(ScreenQuad());
    MaterialHandle backdropMat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    MaterialHandle sky = r.CreateMaterial(r.FindShader(kShaderSky));
    const int mode = static_cast<int>(state.range(0));
    // Mode 0 passes an empty handle, so no sky is drawn on top of the backdrop quad.
    r.SetSky(mode >= 1 ? sky : MaterialHandle{});
    r.SetFog(Fog{.enabled = mode == 2, .color = Color::FromHex("#FFE6F2"), .startDistance = 2.0f, .endDistance = 20.0f});
    Camera cam = MainCamera();
    // The clear flag has to change together with SetSky: modes 1 and 2 ask the camera for the sky,
    // mode 0 for a plain colour clear.
    cam.clearFlags = mode >= 1 ? ClearFlags::Skybox : ClearFlags::Color;
    for (auto _ : state) {
        r.BeginFrame(kWidth, kHeight, 0.0f);
        r.AddCamera(cam);
        // At z = 8 the quad lies behind the props, which SubmitProps puts at z = 2.
        if (mode == 0) r.Submit(DrawItem{.mesh = backdrop, .material = backdropMat, .world = glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.0f, 8.0f))});
        SubmitProps(r, mesh, mat, 100);
        r.EndFrame();
        r.device().Finish();
    }
    state.counters["uploads"] = r.stats().uploads();
    // Sky and fog are settings of the renderer and would outlast this function. They are reset
    // before the materials are destroyed, so the renderer is not left holding the handle of a
    // destroyed sky material.
    r.SetSky({});
    r.SetFog(Fog{});
    r.DestroyMesh(mesh);
    r.DestroyMesh(backdrop);
    r.DestroyMaterial(mat);
    r.DestroyMaterial(backdropMat);
    r.DestroyMaterial(sky);
}
// The arguments are the modes described above, not sizes; the number of props stays at 100.
BENCHMARK(BM_GlSkyAndFog)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A full-screen interface: background panel, cards, buttons and text.
void BM_GlInterface(benchmark::State& state) {
    GlContext* gl = Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    Renderer& r = *gl->renderer;
    std::string error;
    auto font = Font::Load(&r, GLACIMEL_ASSETS_DIR "/fonts/DejaVuSans-Bold.ttf", &error);
    // A font that fails to load skips the benchmark with the loader's own message; the font is
    // dereferenced in every pass below.
    if (!font) return state.SkipWithError(error.c_str());
    Batch2D ui;
    for (auto _ : state) {
        // The batch object is kept between passes, but its content is laid out anew each time, so
        // building the interface is timed along with drawing it.
        ui.Begin(Vector2(kWidth, kHeight));
        ui.PushRect(Rect{20, 20, 500, 920}, Color::FromHex("#FFFFFF", 0.94f),
                    RectStyle{.radius = 28.0f, .shadow = {.offset = {0, -12}, .blur = 12, .color = Color::FromHex("#3A2C4A", 0.18f)}});
        for (int i = 0; i < 9; ++i) {
            // The remainder gives the column and the quotient the row: card 5 is column 2, row 1,
            // at x = 360, y = 460. Cards of 140 on a pitch of 160 leave gaps of 20, and the last
            // column ends at 500, inside the panel's right edge at 520.
            Rect card{40.0f + static_cast<float>(i % 3) * 160.0f, 300.0f + static_cast<float>(i / 3) * 160.0f, 140, 140};
            ui.PushRect(card, Color::FromHex("#74DDBB"), RectStyle{.radius = 18.0f, .outlineWidth = 5.0f,
                                                                    .outlineColor = Color::FromHex("#28C4D8")});
            ui.PushText(*font, "150", Vector2(card.x + 30, card.y + 20), 22.0f, Color::FromHex("#3A2C4A"));
        }
        ui.PushRect(Rect{110, 100, 320, 90}, Color::FromHex("#FF5C93"), RectStyle{.radius = 22.0f});
        // The label uses the same rectangle as the button pushed just before it, so the two must
        // be changed together to keep the text centred.
        ui.PushTextBox(*font, "PLAY", Rect{110, 100, 320, 90}, 36.0f, Color::White(), TextAlign::Center,
                       TextVAlign::Middle, false, TextStyle{.outlineWidth = 3.0f, .outlineColor = Color::FromHex("#3A2C4A")});
        ui.PushTextBox(*font, "ADD SOME CANDIES!", Rect{20, 800, 500, 100}, 48.0f, Color::White(), TextAlign::Center,
                       TextVAlign::Middle, true, TextStyle{.outlineWidth = 3.0f, .outlineColor = Color::FromHex("#3A2C4A")});
        r.BeginFrame(kWidth, kHeight, 0.0f);
        r.AddCamera(MainCamera());
        r.SubmitOverlay(ui);
        r.EndFrame();
        r.device().Finish();
    }
    // Taken from the batch as the last pass left it, so it is the quad count of one interface, not
    // a sum over passes.
    state.counters["quads"] = static_cast<double>(ui.quadCount());
    state.counters["draws"] = r.stats().drawCalls;
}
BENCHMARK(BM_GlInterface)->Unit(benchmark::kMillisecond);

// The gameplay close-up: a glass bottle with liquid filling most of the screen.
void BM_GlBottle(benchmark::State& state) {
    GlContext* gl = Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    Renderer& r = *gl->renderer;
    std::vector<Vector2> outer = meshgen::BottleProfile(meshgen::BottleShape::Classic);
    MeshHandle glass = r.CreateMesh(meshgen::Lathe(outer, {.segments = 32, .capStart = true}));
    // The liquid is turned from the same outline offset by 0.03, so its surface does not coincide
    // with the glass.
    MeshHandle liquid = r.CreateMesh(meshgen::Lathe(meshgen::OffsetProfile(outer, 0.03f), {.segments = 32, .capStart = true}));
    MaterialHandle glassMat = r.CreateMaterial(r.FindShader("glass"));
    MaterialHandle liquidMat = r.CreateMaterial(r.FindShader("liquid"));
    r.SetFloat(liquidMat, PropertyToID("_LiquidLevel"), 0.6f);
    Camera cam;
    // A camera of its own instead of MainCamera, placed close so that the bottle covers much of
    // the screen.
    cam.position = {0.0f, 0.5f, -1.8f};
    for (auto _ : state) {
        r.BeginFrame(kWidth, kHeight, 0.0f);
        r.AddCamera(cam);
        r.Submit(DrawItem{.mesh = liquid, .material = liquidMat});
        r.Submit(DrawItem{.mesh = glass, .material = glassMat});
        r.EndFrame();
        r.device().Finish();
    }
}
BENCHMARK(BM_GlBottle)->Unit(benchmark::kMillisecond);

// 1,000 camera-facing particle quads streamed through one dynamic mesh.
void BM_GlParticles(benchmark::State& state) {
    GlContext* gl = Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    Renderer& r = *gl->renderer;
    MeshHandle mesh = r.CreateDynamicMesh("particles");
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderParticles));
    const int n = 1000;
    // Four vertices and six indices for each quad. Both buffers are sized once and then
    // overwritten in place, so the loop does not allocate them again.
    std::vector<Vertex> v(static_cast<size_t>(n) * 4);
    std::vector<uint32_t> idx(static_cast<size_t>(n) * 6);
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.016f;
        for (int i = 0; i < n; ++i) {
            // Neighbours are 0.37 radians apart and all move on with t. The centres stay within
            // -2..2 in x and -2..4 in y, and i % 7 spreads them over seven depths from 1.0 to 1.6.
            float a = static_cast<float>(i) * 0.37f + t;
            Vector3 c(std::cos(a) * 2.0f, std::sin(a * 1.3f) * 3.0f + 1.0f, 1.0f + static_cast<float>(i % 7) * 0.1f);
            float s = 0.12f;
            Vertex* q = &v[static_cast<size_t>(i) * 4];
            // Corners go round the quad from lower left through upper left; uvs must keep the same
            // order, and the indices below depend on it. The quads lie flat in the XY plane and
            // are not turned towards the camera.
            Vector3 corners[4] = {{-s, -s, 0}, {-s, s, 0}, {s, s, 0}, {s, -s, 0}};
            Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) q[k] = Vertex{c + corners[k], Vector3(0, 0, -1), uvs[k], 0xffe0f0ffu};
            uint32_t b = static_cast<uint32_t>(i) * 4;
            uint32_t* o = &idx[static_cast<size_t>(i) * 6];
            // Two triangles share the diagonal from corner 0 to corner 2. For i = 2 the base is 8,
            // giving 8, 9, 10 and 8, 10, 11.
            o[0] = b; o[1] = b + 1; o[2] = b + 2; o[3] = b; o[4] = b + 2; o[5] = b + 3;
        }
        // The new vertices go in before the frame that draws them; filling the buffers and handing
        // them over are both timed.
        r.UpdateMeshVertices(mesh, v, idx);
        r.BeginFrame(kWidth, kHeight, t);
        r.AddCamera(MainCamera());
        r.Submit(DrawItem{.mesh = mesh, .material = mat});
        r.EndFrame();
        r.device().Finish();
    }
}
BENCHMARK(BM_GlParticles)->Unit(benchmark::kMillisecond);

} // namespace

// Each benchmark file may be built alone; the weak main yields to another one.
__attribute__((weak)) int main(int argc, char** argv) {
    // Initialize removes the flags it recognises from argc and argv, so it has to run before the
    // check for leftovers, which ends the program with 1 on an unknown flag.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
