// The ending scene's frame on offscreen GL (llvmpipe) at 540×960, finished on the device,
// against the full-screen quad measured in the same run and context: the customer holding
// the bottle, and the photo reaction with its hearts.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/customers/customers.h"
#include "content/ending_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "game/order_manager.h"
#include "game/stages/ending/ending.h"
#include "services/audio/audio_manager.h"

namespace {

using namespace eng;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct EndingContext {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Renderer> renderer;
};

EndingContext* Context() {
    static EndingContext* ctx = [] {
        auto* c = new EndingContext();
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

void BM_EndingQuadBaseline(benchmark::State& state) {
    EndingContext* gl = Context();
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
BENCHMARK(BM_EndingQuadBaseline)->Unit(benchmark::kMillisecond);

// range(0): 0 holding the bottle, 1 the photo reaction.
void BM_EndingSceneFrame(benchmark::State& state) {
    EndingContext* gl = Context();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
    Engine::Init({});
    Renderer::SetCurrent(gl->renderer.get());
    Screen::SetSize(kWidth, kHeight);
    RenderSystem::SetScreenSize(kWidth, kHeight);
    RenderSystem::Install(gl->renderer.get());
    Tessary::Content::RegisterEndingScene();
    Audio::Init(); // the null device: the reaction's sounds play silently
    GameObject::Create("AudioManager")->AddComponent<Tessary::HyperCasual::AudioManager>();
    Tessary::HyperCasual::Glacimel::OrderManager::Prefab = Tessary::Content::CustomerPrefabs().front();
    SceneManager::LoadScene(3, LoadSceneMode::Additive);
    Engine::Step();
    auto* ending = FindObjectOfType<Tessary::HyperCasual::Glacimel::Ending>();
    if (!ending) return state.SkipWithError("no ending");
    ending->SetupMeshAnimator(nullptr, nullptr, nullptr, nullptr);
    ending->StartAnimation();
    Engine::RunFrames(120);
    if (state.range(0) == 1) {
        ending->DontAllow();
        ending->Release();
        Engine::RunFrames(80); // the flash is over; the hearts rise
    }
    for (auto _ : state) {
        Engine::Step();
        gl->renderer->device().Finish();
    }
    state.counters["triangles"] = static_cast<double>(gl->renderer->stats().triangles);
    state.counters["draws"] = gl->renderer->stats().drawCalls;
    Engine::Shutdown();
    Audio::Shutdown();
    RenderSystem::Uninstall();
    SceneManager::ClearBuildScenes();
    Prefabs::Clear();
}
BENCHMARK(BM_EndingSceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
