// Audio: mixer cost per device callback by voice count, and synthesis of the clip set.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/synth/synth.h"

namespace {

constexpr int kCallbackFrames = 512; // one SDL callback at 48 kHz: 10.7 ms of sound

// N looping voices through the service and the null device: exactly the code path of a
// real callback. range(1) = 1 resamples (pitch 1.1: the interpolating path).
void BM_MixVoices(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const bool resample = state.range(1) != 0;
    auto dev = std::make_unique<eng::NullAudioDevice>();
    eng::NullAudioDevice* device = dev.get();
    eng::Audio::Init(std::move(dev), {.sampleRate = 48000, .bufferFrames = kCallbackFrames});
    std::vector<float> samples(48000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.01f * static_cast<float>(i % 97) / 97.0f;
    const eng::AudioClip clip = eng::AudioClip::Create("bench", samples, 1, 48000);
    for (int v = 0; v < voices; ++v) {
        const auto s = eng::Audio::CreateSource({.clip = clip, .pitch = resample ? 1.1f : 1.0f, .loop = true});
        eng::Audio::Play(s);
    }
    device->RenderFrames(kCallbackFrames); // apply the commands outside the timing
    for (auto _ : state) {
        device->RenderFrames(kCallbackFrames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCallbackFrames * voices);
    eng::Audio::Shutdown();
}

void BM_SynthesizeClipSet(benchmark::State& state) {
    for (auto _ : state) {
        auto set = eng::synth::SynthesizeClipSet(48000);
        benchmark::DoNotOptimize(set.music.data().data());
    }
}

} // namespace

BENCHMARK(BM_MixVoices)
    ->ArgsProduct({{1, 8, 32, 64}, {0, 1}})
    ->ArgNames({"voices", "resample"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SynthesizeClipSet)->Unit(benchmark::kMillisecond)->Iterations(10);

// Gives way to any other benchmark file's main (weak), so files can come and go.
__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
