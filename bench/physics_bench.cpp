// Physics: one 0.02 s step of 35 candies piled in a bottle (kept awake, the costly case),
// through the engine's world (component sync, change checks, pair lists, callbacks) and
// through a bare Bullet world built from the same objects, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/bottles/bottle_templates.h"
#include "content/candies/candy_templates.h"
#include "engine/core/core.h"
#include "engine/physics/detail/bare_world.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/bottle/bottle_item.h"
#include "game/stages/candy/bottle_colliders.h"

namespace {

using namespace eng;

// Drops candies one at a time into a bottle and lets them settle, so both benchmarks start from a
// pile built the same way. It sets up the global engine in its constructor and shuts it down in
// its destructor, so two must not be alive at once.
struct Pile {
    std::unique_ptr<Renderer> renderer;
    std::vector<Rigidbody*> candies;

    explicit Pile(int count) {
        Engine::Init({.seed = 5});
        renderer = std::make_unique<Renderer>(CreateNullRenderDevice());
        Renderer::SetCurrent(renderer.get());
        Tessary::Content::RegisterBottlePrefabs();
        Tessary::Content::RegisterCandyPrefabs();
        Physics::autoSimulation = false;
        auto* bottle = Prefabs::Instantiate("bottles.classic1")->GetComponent<Tessary::HyperCasual::Glacimel::BottleItem>();
        Tessary::HyperCasual::Glacimel::BottleColliders::Ensure(bottle);
        const float mouth = bottle->GetInside().MouthHeight();
        const auto& kinds = Tessary::Content::CandyPrefabNames();
        for (int i = 0; i < count; ++i) {
            GameObject* c = Prefabs::Instantiate(kinds[static_cast<size_t>(i) % kinds.size()]);
            // x cycles through 0, 0.01 and 0.02, so successive candies do not start on exactly the
            // same vertical line.
            c->transform()->SetPosition({0.01f * static_cast<float>(i % 3), mouth + 0.1f, 0.0f});
            candies.push_back(c->GetComponent<Rigidbody>());
            // 15 steps of 0.02 s give each candy 0.3 s to fall before the next one appears above
            // the mouth.
            for (int s = 0; s < 15; ++s) Physics::Simulate(0.02f);
        }
        for (int s = 0; s < 100; ++s) Physics::Simulate(0.02f);
    }
    ~Pile() {
        // The destructor body runs before the members are destroyed, so the renderer still exists
        // while the engine shuts down.
        Engine::Shutdown();
        Physics::autoSimulation = true;
        Prefabs::Clear();
    }
};

void BM_PhysicsStepEngine(benchmark::State& state) {
    Pile pile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A pile at rest could fall asleep and make later steps cheap. The wake calls are inside
        // the timed loop and count too.
        for (Rigidbody* rb : pile.candies) rb->WakeUp();
        Physics::Simulate(0.02f);
    }
    state.counters["bodies"] = Physics::stats().bodies;
}
BENCHMARK(BM_PhysicsStepEngine)->Arg(35)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepBareBullet(benchmark::State& state) {
    Pile pile(static_cast<int>(state.range(0)));
    // The snapshot is taken after the pile has settled; the loop then steps only this world, using
    // the engine's scale and sub-step so the two results compare.
    detail::BareBulletWorld bare(detail::SnapshotObjects(), Physics::kInternalScale, Physics::kSubStep);
    for (auto _ : state) {
        bare.WakeAll();
        bare.Step(0.02f);
    }
    state.counters["bodies"] = bare.bodies();
}
BENCHMARK(BM_PhysicsStepBareBullet)->Arg(35)->Unit(benchmark::kMicrosecond);

} // namespace
