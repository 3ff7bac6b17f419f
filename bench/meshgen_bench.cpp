// Meshgen: the per-frame rope rebuild and the start-up cost of typical props.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/render/meshgen/meshgen.h"

namespace {

namespace mg = eng::meshgen;

// The squeezed rope: ~100 points rebuilt every frame into the same MeshData.
void BM_TubeRebuild(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    std::vector<eng::Vector3> path(static_cast<size_t>(points));
    std::vector<float> radii(static_cast<size_t>(points), 0.05f);
    eng::MeshData mesh;
    float t = 0.0f;
    for (auto _ : state) {
        // Advancing t moves the points, so successive rebuilds work on changed input of an
        // unchanged size.
        t += 0.016f;
        for (int i = 0; i < points; ++i) {
            // s stops just short of 1: with 100 points the last value is 99/100, so y falls from
            // 1.0 to 0.01 along the rope.
            const float s = static_cast<float>(i) / static_cast<float>(points);
            path[static_cast<size_t>(i)] = {0.3f * std::sin(6.0f * s + t), 1.0f - s, 0.3f * std::cos(5.0f * s + t)};
        }
        mg::Tube(path, radii, {.radialSegments = 10, .cap = mg::TubeCap::Round}, mesh);
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
}

void BM_BottleLathe(benchmark::State& state) {
    // The profile is made once, ahead of the loop, so only the lathe itself is timed.
    const auto profile = mg::BottleProfile(mg::BottleShape::Classic);
    for (auto _ : state) {
        // Unlike the rope, each pass yields a fresh mesh, so creating and freeing its storage is
        // part of the measured time.
        auto m = mg::Lathe(profile, {.segments = 24, .capStart = true});
        benchmark::DoNotOptimize(m.positions.data());
    }
}

void BM_RoundedBox(benchmark::State& state) {
    for (auto _ : state) {
        auto m = mg::RoundedBox({2.0f, 1.0f, 1.0f}, 0.2f, 3);
        benchmark::DoNotOptimize(m.positions.data());
    }
}

} // namespace

BENCHMARK(BM_TubeRebuild)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BottleLathe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundedBox)->Unit(benchmark::kMicrosecond);
