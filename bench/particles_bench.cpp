// Particle systems: the CPU cost of one frame — simulating a steady population and
// building its vertices — at 1,000 particles against 100 as the baseline, and the same
// frame through the null renderer (upload and submission included).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/render.h"

namespace {

using namespace eng;

constexpr float kDt = 1.0f / 60.0f;

// A looping fountain holding about n particles: rate n per second, one-second lives,
// gravity, damping, colour and size over lifetime, a trigger volume in the way.
struct Fountain {
    explicit Fountain(int n, ParticleRenderMode mode = ParticleRenderMode::Billboard) {
        Engine::Init({});
        Random::InitState(1);
        ParticleDesc d;
        d.main = {.duration = 2.0f,
                  .startLifetime = 1.0f,
                  .startSpeed = MinMaxCurve::Between(2.0f, 4.0f),
                  .startSize = MinMaxCurve::Between(0.1f, 0.2f),
                  .startRotation = MinMaxCurve::Between(0.0f, 360.0f),
                  .gravityModifier = 0.5f,
                  .simulationSpace = SimulationSpace::World,
                  .maxParticles = n + n / 10};
        d.emission = {.rateOverTime = static_cast<float>(n)};
        d.shape = {.type = ParticleShapeType::Cone, .angle = 30.0f, .radius = 0.2f};
        d.colorOverLifetime = {.enabled = true, .color = ColorGradient::Fade(Color::White(), 0.1f, 0.3f)};
        d.sizeOverLifetime = {.enabled = true};
        d.damping = {.enabled = true, .drag = 0.5f};
        d.renderer.mode = mode;
        ps = GameObject::Create("fountain")->AddComponent<ParticleSystem>(d);
        if (mode == ParticleRenderMode::Mesh) ps->SetMesh(meshgen::Sphere(0.5f, 6, 4));
        auto* volume = GameObject::Create("volume")->AddComponent<ParticleTriggerVolume>();
        volume->transform()->SetPosition({0.0f, 0.0f, 2.0f});
        ps->AddTriggerVolume(volume);
        ps->Play();
        for (int i = 0; i < 120; ++i) ps->Simulate(kDt); // reach the steady population
    }
    ~Fountain() { Engine::Shutdown(); }
    ParticleSystem* ps = nullptr;
};

void BM_ParticlesSimulate(benchmark::State& state) {
    Fountain f(static_cast<int>(state.range(0)));
    for (auto _ : state) f.ps->Simulate(kDt);
    state.counters["particles"] = f.ps->particleCount();
}
BENCHMARK(BM_ParticlesSimulate)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ParticlesSimulateBuild(benchmark::State& state) {
    Fountain f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.ps->Simulate(kDt);
        benchmark::DoNotOptimize(f.ps->BuildGeometry());
    }
    state.counters["particles"] = f.ps->particleCount();
}
BENCHMARK(BM_ParticlesSimulateBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Mesh particles: a 48-triangle sphere per particle, transformed on the CPU.
void BM_ParticlesSimulateBuildMeshes(benchmark::State& state) {
    Fountain f(static_cast<int>(state.range(0)), ParticleRenderMode::Mesh);
    for (auto _ : state) {
        f.ps->Simulate(kDt);
        benchmark::DoNotOptimize(f.ps->BuildGeometry());
    }
    state.counters["particles"] = f.ps->particleCount();
}
BENCHMARK(BM_ParticlesSimulateBuildMeshes)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The whole per-frame path on the null device: simulate, build, upload, submit.
void BM_ParticlesNullFrame(benchmark::State& state) {
    Renderer r(CreateNullRenderDevice());
    Fountain f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.ps->Simulate(kDt);
        r.BeginFrame(540, 960, 0.0f);
        r.AddCamera(Camera{});
        f.ps->Submit(r);
        r.EndFrame();
    }
    state.counters["particles"] = f.ps->particleCount();
    state.counters["draws"] = r.stats().drawCalls;
}
BENCHMARK(BM_ParticlesNullFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

// Each benchmark file may be built alone; the weak main yields to another one.
__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
