// The freeze and squeeze stages' frames on offscreen GL (llvmpipe) at 540×960, finished on
// the device, in the context BM_GlFullScreenQuad (the budget's unit) measures in the same
// run: the freezer holding (clock, mist), the nitrogen set with the finger up and spraying
// (the difference is the frost painting), and the in-scene squeeze with candies on the
// rope. Each also reports the heap allocations of its steady frames ("allocs").
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_gl.h"
#include "content/candies/candy_templates.h"
#include "content/freeze_set.h"
#include "content/squeeze_set.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "engine/particles/particles.h"
#include "game/flow.h"
#include "game/stages/freeze/freeze.h"
#include "game/stages/freeze/ice_painter.h"
#include "game/stages/squeeze/squeeze.h"
#include "services/audio/audio_manager.h"
#include "template/save/save_data.h"

namespace {

using namespace eng;
using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Glacimel;

using bench::kHeight;
using bench::kWidth;

// The world of one stage: the freeze set on a sequencer object (with its stand-in bottle),
// the squeeze set, a main camera following the live virtual camera, and the scripted finger.
struct StageWorld {
    ScriptedInputSource input;
    Freeze* freeze = nullptr;
    Squeeze* squeeze = nullptr;

    explicit StageWorld(Renderer& r) {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        Engine::Init({});
        Renderer::SetCurrent(&r);
        Screen::SetSize(kWidth, kHeight);
        RenderSystem::SetScreenSize(kWidth, kHeight);
        RenderSystem::Install(&r);
        Audio::Init();
        Engine::SetInputSource(&input);
        ActivationBatch batch;
        GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<SceneCamera>();
        cam->AddComponent<CameraBrain>();
        GameObject* root = GameObject::Create("GameManager");
        freeze = Tessary::Content::BuildFreezeSet(root);
        squeeze = Tessary::Content::BuildSqueezeSet(root->transform());
    }
    ~StageWorld() {
        Engine::Shutdown();
        Audio::Shutdown();
        RenderSystem::Uninstall();
        Prefabs::Clear();
    }
    Vector2 OnGlass() const { return SceneCamera::main()->WorldToScreenPoint({0.0f, 0.45f, 0.0f}); }
};

// The freezer: the bottle in the cabinet, the finger holding, the clock filling (the
// stage is slowed so it never completes during the run).
void BM_FreezerFrame(benchmark::State& state) {
    bench::GlContext* gl = bench::Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    StageWorld w(*gl->renderer);
    w.freeze->_freezeTime = 1e6f;
    Engine::Step();
    w.freeze->Show(nullptr, nullptr);
    Engine::RunUntil([&] { return w.freeze->t() >= 0.0f; }, 300);
    w.input.Down({270.0f, 480.0f});
    Engine::RunFrames(60);
    bench::RunSteadyFrames(state, *gl->renderer);
}
BENCHMARK(BM_FreezerFrame)->Unit(benchmark::kMillisecond);

// range(0): 0 the nitrogen set with the finger up, 1 spraying the glass (painting frost),
// 2 spraying with the spray's particles switched off (1 − 2: the particles; 2 − 0: the
// ray cast and the frost painting).
void BM_NitrogenFrame(benchmark::State& state) {
    bench::GlContext* gl = bench::Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    StageWorld w(*gl->renderer);
    w.freeze->_freezeTime = 1e6f;
    Items::AddItems(Freeze::kNitrogen, 1, "General");
    Engine::Step();
    w.freeze->Show(nullptr, nullptr);
    w.freeze->ChooseNitro();
    Engine::RunFrames(60); // the camera settles
    if (state.range(0) == 2)
        if (auto* painter = FindObjectOfType<IcePainter>()) {
            for (ParticleSystem* ps : {painter->_hitEffect.get(), painter->_nitroEffect.get()})
                if (ps) ps->gameObject()->SetActive(false);
            painter->_hitEffect = nullptr;
            painter->_nitroEffect = nullptr;
        }
    if (state.range(0) >= 1) w.input.Down(w.OnGlass());
    Engine::RunFrames(150); // the spray's particles reach their full count (and buffers)
    bench::RunSteadyFrames(state, *gl->renderer);
}
BENCHMARK(BM_NitrogenFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The in-scene squeeze half-way: the rope out of the mouth with candies on it, held there
// (the ending's ForceUpdate before each frame; the frame drains a little and re-poses).
void BM_SqueezeFrame(benchmark::State& state) {
    bench::GlContext* gl = bench::Gl();
    if (!gl->renderer) return state.SkipWithError("no offscreen GL");
    StageWorld w(*gl->renderer);
    Engine::Step();
    w.freeze->Show(nullptr, nullptr); // places the stand-in bottle the squeeze uses
    w.freeze->Hide();
    Tessary::Content::RegisterCandyPrefabs();
    std::vector<Ref<Transform>> keep;
    for (const std::string& name : Tessary::Content::CandyPrefabNames()) {
        GameObject* c = Prefabs::Instantiate(name);
        if (auto* body = c->GetComponent<Rigidbody>()) body->isKinematic = true;
        c->transform()->SetPosition({0.0f, 0.3f, 0.0f});
        keep.emplace_back(c->transform());
    }
    w.squeeze->Show(nullptr, keep);
    Engine::RunUntil([&] { return !w.squeeze->onHold(); }, 200);
    w.input.Down({270.0f, 480.0f});
    Engine::RunFrames(90); // half-way out, the copies made
    w.input.Up({270.0f, 480.0f});
    Engine::Step();
    Renderer& r = *gl->renderer;
    long allocs = 0, frames = 0;
    for (auto _ : state) {
        test::StartCountingAllocations();
        w.squeeze->ForceUpdate(0.5f);
        Engine::Step();
        allocs += test::StopCountingAllocations();
        ++frames;
        r.device().Finish();
    }
    state.counters["allocs"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["copies"] = w.squeeze->candyCopies();
    state.counters["triangles"] = static_cast<double>(r.stats().triangles);
    state.counters["draws"] = r.stats().drawCalls;
}
BENCHMARK(BM_SqueezeFrame)->Unit(benchmark::kMillisecond);

} // namespace
