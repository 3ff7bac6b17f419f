// Internal: the voice mixer. Main thread -> commands -> mixer (device thread) -> published
// status (atomics) -> main thread. Nothing here allocates after construction.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/audio/detail/clip_data.h"
#include "engine/audio/detail/command_queue.h"

namespace eng::detail {

inline constexpr uint16_t kNoSource = 0xFFFF;

enum class CommandType : uint8_t {
    Play,           // voice, generation, clip, source, gain, loop, frame
    StopVoice,      // voice
    SetVoiceLoop,   // voice, loop
    SeekVoice,      // voice, frame
    PauseSource,    // source: every voice it owns
    ResumeSource,
    StopSource,
    SourceParams,   // source, gain (volume), flag (mute), pitch
    Master,         // gain (volume), flag (paused)
    StopAll,
};

struct Command {
    CommandType type = CommandType::StopAll;
    bool flag = false;
    uint16_t voice = 0;
    uint16_t source = kNoSource;
    uint32_t generation = 0;
    const ClipData* clip = nullptr;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint64_t frame = 0;
};

// Status word of a voice: low 24 bits of its generation above a 40-bit frame position.
inline constexpr int kStatusFrameBits = 40;
inline constexpr uint64_t kStatusFrameMask = (uint64_t{1} << kStatusFrameBits) - 1;
inline uint64_t PackStatus(uint32_t generation, uint64_t frame) {
    return (static_cast<uint64_t>(generation & 0xFFFFFFu) << kStatusFrameBits) | (frame & kStatusFrameMask);
}

class Mixer final : public AudioRenderer {
public:
    static constexpr int kVoices = Audio::kMaxVoices;
    static constexpr int kSources = Audio::kMaxSources;
    static constexpr size_t kQueueCapacity = 2048;

    explicit Mixer(int outputRate);

    // Device thread (or the main thread for a non-threaded device).
    void Render(float* out, int frames) override;
    // Consumer side: apply queued commands. Render calls it first; the main thread may call
    // it only when no other thread renders.
    void ApplyCommands();

    // Main thread. Returns the command's sequence number (1-based), 0 if the queue is full.
    uint64_t Push(const Command& c);
    // Commands applied so far: sequence n is done once applied() >= n.
    uint64_t applied() const { return applied_.load(std::memory_order_acquire); }
    // Generation of the last instance of `voice` that reached its end on its own.
    uint32_t endedGeneration(int voice) const { return published_[voice].ended.load(std::memory_order_acquire); }
    uint64_t status(int voice) const { return published_[voice].status.load(std::memory_order_acquire); }
    uint64_t framesRendered() const { return framesRendered_.load(std::memory_order_relaxed); }
    int outputRate() const { return outputRate_; }

private:
    struct Voice {
        const ClipData* clip = nullptr;
        uint64_t position = 0;     // 32.32 fixed-point frames
        uint64_t step = 0;         // 32.32 frames per output frame
        float gainScale = 1.0f;    // one-shot volume scale
        float currentGain = 0.0f;  // ramped towards the target each block (no zipper noise)
        uint32_t generation = 0;
        uint16_t source = kNoSource;
        bool active = false;
        bool loop = false;
        bool paused = false;
    };
    struct SourceParams {
        float volume = 1.0f;
        float pitch = 1.0f;
        bool mute = false;
    };
    struct alignas(64) Published {
        std::atomic<uint64_t> status{0};
        std::atomic<uint32_t> ended{0};
    };

    void Apply(const Command& c);
    void End(int v, bool natural);
    uint64_t StepFor(const Voice& v) const;
    float TargetGain(const Voice& v) const;
    void MixVoice(int v, float* out, int frames);

    int outputRate_;
    std::array<Voice, kVoices> voices_{};
    std::array<SourceParams, kSources> sources_{};
    float masterVolume_ = 1.0f;
    bool paused_ = false;
    SpscQueue<Command, kQueueCapacity> queue_;
    std::array<Published, kVoices> published_{};
    alignas(64) std::atomic<uint64_t> applied_{0};
    std::atomic<uint64_t> framesRendered_{0};
};

// Soft clipper: identity up to the knee, then a rational curve that approaches 1 with a
// continuous slope, so loud sums saturate gently instead of wrapping or hard-clipping.
inline constexpr float kSoftClipKnee = 0.8f;
inline float SoftClip(float x) {
    const float a = x < 0.0f ? -x : x;
    if (a <= kSoftClipKnee) return x;
    const float over = (a - kSoftClipKnee) / (1.0f - kSoftClipKnee);
    const float y = kSoftClipKnee + (1.0f - kSoftClipKnee) * over / (1.0f + over);
    return x < 0.0f ? -y : y;
}

} // namespace eng::detail
