// The ending scene's frame on offscreen GL (llvmpipe) at 540×960, finished on the device,
// in the context BM_GlFullScreenQuad (the budget's unit) measures in the same run: the
// customer holding the bottle, and the photo reaction with its hearts.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_gl.h"
#include "content/customers/customers.h"
#include "content/ending_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "game/order_manager.h"
#include "game/stages/ending/ending.h"
#include "services/audio/audio_manager.h"

namespace {

using namespace eng;

// range(0): 0 holding the bottle, 1 the photo reaction.
void BM_EndingSceneFrame(benchmark::State& state) {
    bench::GlContext* gl = bench::Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
    Engine::Init({});
    Renderer::SetCurrent(gl->renderer.get());
    Screen::SetSize(bench::kWidth, bench::kHeight);
    RenderSystem::SetScreenSize(bench::kWidth, bench::kHeight);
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
