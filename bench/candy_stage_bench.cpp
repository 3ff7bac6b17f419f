// The candy stage's frame on offscreen GL (llvmpipe) at 540×960, finished on the device,
// in the context BM_GlFullScreenQuad (the budget's unit) measures in the same run, with
// its steady frames' heap allocations ("allocs"): the gameplay scene with its backdrop,
// the bottle holding 34 candies, the preview over it and the candy panel in front.
#include <benchmark/benchmark.h>

#include "bench/bench_gl.h"
#include "content/scenes.h"
#include "engine/input/input.h"
#include "game/game_manager.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/stages/candy/candy_select.h"
#include "services/audio/audio_manager.h"

namespace {

using namespace eng;
using namespace Tessary::HyperCasual::Glacimel;

void BM_CandyStageFrame(benchmark::State& state) {
    bench::GlContext* gl = bench::Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    bench::GlWorld world(*gl, {.seed = 3});
    PlayerPrefs::SetInt("GameData::Level", 3);
    ScriptedInputSource input;
    Engine::SetInputSource(&input);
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
    bench::RunSteadyFrames(state, *gl->renderer);
    state.counters["candies"] = candy->CountedCount();
}
BENCHMARK(BM_CandyStageFrame)->Unit(benchmark::kMillisecond);

} // namespace
