// The bottle close-up and the syrup stage's frame on offscreen GL (llvmpipe) at 540×960,
// finished on the device, in the context BM_GlFullScreenQuad (the budget's unit) measures
// in the same run; each also counts the heap allocations of its steady frames.
#include <benchmark/benchmark.h>

#include "bench/bench_gl.h"
#include "content/art/art_kit.h"
#include "content/bottles/bottle_templates.h"
#include "content/stages/stage_builders.h"
#include "content/ui_kit.h"
#include "engine/input/input.h"
#include "game/bottle/bottle_item.h"
#include "game/bottle/liquid_buffer.h"
#include "game/stages/syrup/syrup_drop.h"

namespace {

using namespace eng;
using Tessary::HyperCasual::Glacimel::BottleItem;
using Tessary::HyperCasual::Glacimel::LiquidBuffer;
using Tessary::HyperCasual::Glacimel::SyrupDrop;

// The bottle templates and a main camera at pose, on the shared context.
struct BottleWorld : bench::GlWorld {
    BottleWorld(bench::GlContext& gl, Vector3 camera, Vector3 lookAt) : GlWorld(gl) {
        Tessary::Content::RegisterBottlePrefabs();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<SceneCamera>()->settings.clearColor = Color::FromHex("#FFE6F2");
        cam->transform()->SetPosition(camera);
        cam->transform()->LookAt(lookAt);
    }
};

// The close-up: glass and two bands of liquid fill most of the screen, the liquid
// wobbling as the bottle is shaken (the shake writes the globals every step, the liquid
// plane ripples with them, as on the workbench).
void BM_BottleCloseUp(benchmark::State& state) {
    bench::GlContext* gl = bench::Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    BottleWorld world(*gl, {0.0f, 0.85f, -2.2f}, {0.0f, 0.68f, 0.0f});
    auto* plane = GameObject::Create("LiquidBuffer")->AddComponent<LiquidBuffer>();
    plane->liquidPlaneMat = Tessary::Content::Art::ShaderMaterial("bottle.liquidPlane", "liquid_plane");
    auto* bottle = Prefabs::Instantiate("bottles.classic1")->GetComponent<BottleItem>();
    bottle->HideCap();
    for (int i = 1; i <= 70; ++i)
        bottle->SetFillLiquidLevel(0.01f * static_cast<float>(i), i < 40 ? Color::FromHex("#FF4D6D") : Color::FromHex("#3EE0A1"));
    bottle->SetShake(true);
    Engine::RunFrames(30); // the first uploads and compilations are done
    bench::RunSteadyFrames(state, *gl->renderer);
    bench::WriteShot(*gl->renderer, "BM_BottleCloseUp");
}
BENCHMARK(BM_BottleCloseUp)->Unit(benchmark::kMillisecond);

// The syrup stage pouring: the list panel, the tilted syrup bottle and its stream into
// the bottle, the bands rising.
void BM_SyrupStageFrame(benchmark::State& state) {
    bench::GlContext* gl = bench::Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    BottleWorld world(*gl, {0.0f, 1.6f, -4.2f}, {0.0f, 0.9f, 0.0f});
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
    bench::RunSteadyFrames(state, *gl->renderer);
    bench::WriteShot(*gl->renderer, "BM_SyrupStageFrame");
    state.counters["poured"] = stage->Sum();
}
BENCHMARK(BM_SyrupStageFrame)->Unit(benchmark::kMillisecond);

} // namespace
