// The candy stage's frame on offscreen GL (llvmpipe) at 540×960, finished on the device,
// against the full-screen quad measured in the same run and context: the gameplay scene
// with its backdrop, the bottle holding 34 candies, the preview over it and the candy
// panel in front. It also counts the heap allocations of the steady frames ("allocs").
#include <benchmark/benchmark.h>

#include <memory>

#include "content/scenes.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "game/game_manager.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/stages/candy/candy_select.h"
#include "services/audio/audio_manager.h"
#include "tests/engine/particles_alloc.h"

namespace {

using namespace eng;
using namespace Tessary::HyperCasual::Glacimel;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Gl {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Renderer> renderer;
};

Gl* Context() {
    static Gl* ctx = [] {
        auto* c = new Gl();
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

void BM_CandyQuadBaseline(benchmark::State& state) {
    Gl* gl = Context();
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
BENCHMARK(BM_CandyQuadBaseline)->Unit(benchmark::kMillisecond);

void BM_CandyStageFrame(benchmark::State& state) {
    Gl* gl = Context();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
    PlayerPrefs::SetInt("GameData::Level", 3);
    Engine::Init({.seed = 3});
    ScriptedInputSource input;
    Engine::SetInputSource(&input);
    Renderer::SetCurrent(gl->renderer.get());
    Screen::SetSize(kWidth, kHeight);
    RenderSystem::SetScreenSize(kWidth, kHeight);
    RenderSystem::Install(gl->renderer.get());
    Audio::Init();
    GameObject::Create("AudioManager")->AddComponent<Tessary::HyperCasual::AudioManager>();
    Tessary::Content::RegisterLevelScenes();
    SceneManager::LoadScene(2, LoadSceneMode::Additive);
    Engine::RunFrames(2);
    auto* gm = FindObjectOfType<GameManager>();
    auto* bottles = FindObjectOfType<BottleSelect>();
    auto* candy = FindObjectOfType<CandySelect>();
    if (!gm || !bottles || !candy) return state.SkipWithError("no gameplay scene");
    gm->StartGame();
    Engine::RunFrames(90);
    bottles->Select(bottles->Candidates().front());
    gm->FinishedBottle();
    Engine::RunFrames(60);
    candy->Select("candies.bear");
    input.Down({270.0f, 640.0f});
    Engine::RunUntil([candy] { return candy->CountedCount() >= 34; }, 60 * 30);
    input.Up({270.0f, 640.0f});
    Engine::RunFrames(180); // the pile settles
    long allocs = 0, frames = 0;
    for (auto _ : state) {
        test::StartCountingAllocations();
        Engine::Step();
        allocs += test::StopCountingAllocations();
        ++frames;
        gl->renderer->device().Finish();
    }
    state.counters["allocs"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["candies"] = candy->CountedCount();
    state.counters["triangles"] = static_cast<double>(gl->renderer->stats().triangles);
    state.counters["draws"] = gl->renderer->stats().drawCalls;
    Engine::SetInputSource(nullptr);
    Engine::Shutdown();
    Audio::Shutdown();
    RenderSystem::Uninstall();
    SceneManager::ClearBuildScenes();
    Prefabs::Clear();
}
BENCHMARK(BM_CandyStageFrame)->Unit(benchmark::kMillisecond);

} // namespace
