// The bottle close-up and the syrup stage's frame on offscreen GL (llvmpipe) at 540×960,
// finished on the device, against the full-screen quad measured in the same run and
// context; each also counts the heap allocations of its steady frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/bottles/bottle_templates.h"
#include "content/stages/stage_builders.h"
#include "content/ui_kit.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "game/bottle/bottle_item.h"
#include "game/stages/syrup/syrup_drop.h"
#include "tests/engine/particles_alloc.h"

namespace {

using namespace eng;
using Tessary::HyperCasual::Glacimel::BottleItem;
using Tessary::HyperCasual::Glacimel::SyrupDrop;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct BottleContext {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Renderer> renderer;
};

BottleContext* Context() {
    static BottleContext* ctx = [] {
        auto* c = new BottleContext();
        std::string error;
        c->window = SdlWindow::Create(WindowDesc{.width = kWidth, .height = kHeight, .offscreen = true}, &error);
        if (!c->window) return c;
        auto device = CreateGlRenderDevice(SdlWindow::GlLoader(), &error);
        if (!device) {
            c->window.reset();
            return c;
        }
        c->renderer = std::make_unique<Renderer>(std::move(device));
        c->renderer->LoadShaderDirectory(GLACIMEL_ASSETS_DIR "/shaders");
        c->renderer->WarmUpShaders();
        return c;
    }();
    return ctx;
}

void BM_BottleQuadBaseline(benchmark::State& state) {
    BottleContext* gl = Context();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    Renderer& r = *gl->renderer;
    MeshData q;
    q.positions = {{-6, -6, 0}, {-6, 8, 0}, {6, 8, 0}, {6, -6, 0}};
    q.normals.assign(4, Vector3(0, 0, -1));
    q.submeshes = {{0, 1, 2, 0, 2, 3}};
    MeshHandle quad = r.CreateMesh(q);
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    Camera cam;
    cam.position = {0.0f, 1.0f, -6.0f};
    for (auto _ : state) {
        r.BeginFrame(kWidth, kHeight, 0.0f);
        r.AddCamera(cam);
        r.Submit(DrawItem{.mesh = quad, .material = mat});
        r.EndFrame();
        r.device().Finish();
    }
    r.DestroyMesh(quad);
    r.DestroyMaterial(mat);
}
BENCHMARK(BM_BottleQuadBaseline)->Unit(benchmark::kMillisecond);

// A world on the GL renderer with a camera at pose; torn down by the destructor.
struct World {
    explicit World(BottleContext& gl, Vector3 camera, Vector3 lookAt) {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        Engine::Init({});
        Renderer::SetCurrent(gl.renderer.get());
        Screen::SetSize(kWidth, kHeight);
        RenderSystem::SetScreenSize(kWidth, kHeight);
        RenderSystem::Install(gl.renderer.get());
        Audio::Init(); // the null device: the pouring sound plays silently
        Tessary::Content::RegisterBottlePrefabs();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<SceneCamera>()->settings.clearColor = Color::FromHex("#FFE6F2");
        cam->transform()->SetPosition(camera);
        cam->transform()->LookAt(lookAt);
    }
    ~World() {
        Engine::Shutdown();
        Audio::Shutdown();
        RenderSystem::Uninstall();
        Prefabs::Clear();
    }
};

// Steps the engine each iteration; counts the allocations of the timed frames.
void RunFrames(benchmark::State& state, BottleContext& gl) {
    long allocations = 0;
    for (auto _ : state) {
        test::StartCountingAllocations();
        Engine::Step();
        allocations += test::StopCountingAllocations();
        gl.renderer->device().Finish();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(gl.renderer->stats().triangles);
    state.counters["draws"] = gl.renderer->stats().drawCalls;
}

// The close-up: glass and two bands of liquid fill most of the screen, the liquid
// wobbling as the bottle is shaken (the shake writes the globals every step).
void BM_BottleCloseUp(benchmark::State& state) {
    BottleContext* gl = Context();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    World world(*gl, {0.0f, 0.85f, -2.2f}, {0.0f, 0.68f, 0.0f});
    auto* bottle = Prefabs::Instantiate("bottles.classic1")->GetComponent<BottleItem>();
    bottle->HideCap();
    for (int i = 1; i <= 70; ++i)
        bottle->SetFillLiquidLevel(0.01f * static_cast<float>(i), i < 40 ? Color::FromHex("#FF4D6D") : Color::FromHex("#3EE0A1"));
    bottle->SetShake(true);
    Engine::RunFrames(30); // the first uploads and compilations are done
    RunFrames(state, *gl);
}
BENCHMARK(BM_BottleCloseUp)->Unit(benchmark::kMillisecond);

// The syrup stage pouring: the list panel, the tilted syrup bottle and its stream into
// the bottle, the bands rising.
void BM_SyrupStageFrame(benchmark::State& state) {
    BottleContext* gl = Context();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    World world(*gl, {0.0f, 1.6f, -4.2f}, {0.0f, 0.9f, 0.0f});
    ScriptedInputSource input;
    Engine::SetInputSource(&input);
    GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    GameObject* root = GameObject::Create("GameManager");
    SyrupDrop* stage = nullptr;
    {
        ActivationBatch batch;
        ui::Canvas* canvas = Tessary::Content::Kit::MakeCanvas("StageCanvas", 5, root->transform());
        stage = Tessary::Content::Stages::BuildSyrupStage(root, canvas->transform());
        stage->_full = 1 << 28; // never full while measured
    }
    auto* bottle = Prefabs::Instantiate("bottles.classic1")->GetComponent<BottleItem>();
    bottle->HideCap();
    Engine::Step();
    stage->Show(bottle);
    stage->Select("syrup.strawberry");
    Engine::RunFrames(2);
    input.Down({130.0f, 520.0f}); // held from here on
    Engine::RunFrames(150);       // tilted, pouring, the stream at its length
    RunFrames(state, *gl);
    state.counters["poured"] = stage->Sum();
}
BENCHMARK(BM_SyrupStageFrame)->Unit(benchmark::kMillisecond);

} // namespace
