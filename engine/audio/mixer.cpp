// The voice mixer: float sums of resampled clips, per-voice gain ramps, soft clipping.
#include <algorithm>
#include <cmath>

#include "engine/audio/detail/mixer.h"

namespace eng::detail {

namespace {
// One whole frame in 32.32 fixed point. Position 2.5 is 2 in the high 32 bits and half of kOne in
// the low ones.
constexpr uint64_t kOne = uint64_t{1} << 32;
constexpr uint64_t kFracMask = kOne - 1;
constexpr float kFracScale = 1.0f / 4294967296.0f;
} // namespace

// A rate of at least 1 keeps the division in StepFor away from zero.
Mixer::Mixer(int outputRate) : outputRate_(std::max(outputRate, 1)) {}

uint64_t Mixer::Push(const Command& c) {
    if (!queue_.TryPush(c)) return 0;
    // With a single producer, the pushed count just after a push is this command's own 1-based
    // number.
    return queue_.pushed();
}

void Mixer::ApplyCommands() {
    Command c;
    while (queue_.TryPop(c)) {
        Apply(c);
        // Counted after Apply, not at the pop, so a reader that sees applied() reach n knows the
        // mixer has finished acting on command n. The release store pairs with the acquire in
        // applied().
        applied_.fetch_add(1, std::memory_order_release);
    }
}

uint64_t Mixer::StepFor(const Voice& v) const {
    const float pitch = v.source != kNoSource ? sources_[v.source].pitch : 1.0f;
    const double ratio = static_cast<double>(v.clip->sampleRate) / static_cast<double>(outputRate_) * pitch;
    return std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(ratio * static_cast<double>(kOne))));
}

float Mixer::TargetGain(const Voice& v) const {
    float g = masterVolume_ * v.gainScale;
    if (v.source != kNoSource) {
        const SourceParams& s = sources_[v.source];
        g *= s.mute ? 0.0f : s.volume;
    }
    return g;
}

// Frees the slot and drops the clip pointer, so the mixer no longer reads that clip. Only a
// natural end publishes the generation in `ended`; a stopped voice just has its status reset to
// frame 0. Inactive slots are ignored, which lets StopAll call this for every index.
void Mixer::End(int i, bool natural) {
    Voice& v = voices_[static_cast<size_t>(i)];
    if (!v.active) return;
    v.active = false;
    v.clip = nullptr;
    published_[static_cast<size_t>(i)].status.store(PackStatus(v.generation, 0), std::memory_order_release);
    if (natural) published_[static_cast<size_t>(i)].ended.store(v.generation, std::memory_order_release);
}

void Mixer::Apply(const Command& c) {
    switch (c.type) {
    case CommandType::Play: {
        if (c.voice >= kVoices || !c.clip) break;
        Voice& v = voices_[c.voice];
        // Clears whatever the slot held before, including its pause flag and gain. An instance
        // replaced this way is not reported as ended.
        v = Voice{};
        v.clip = c.clip;
        v.generation = c.generation;
        v.source = c.source < kSources ? c.source : kNoSource;
        v.gainScale = c.gain;
        v.loop = c.flag;
        v.active = true;
        v.step = StepFor(v);
        // Starts at the full target gain, so the clip's own attack is not softened by a ramp.
        v.currentGain = TargetGain(v);
        uint64_t frame = c.frame;
        // An empty clip ends even when looping, which also protects the modulo below from a zero
        // divisor. This must come after `active` is set, because End ignores inactive voices.
        if (c.clip->frames == 0 || (frame >= c.clip->frames && !v.loop)) {
            End(c.voice, true);
            break;
        }
        // Only a looping voice can still be past the end here: frame 250 of a 100-frame clip
        // starts at 50.
        frame %= c.clip->frames;
        v.position = frame << 32;
        published_[c.voice].status.store(PackStatus(v.generation, frame), std::memory_order_release);
        break;
    }
    case CommandType::StopVoice:
        if (c.voice < kVoices) End(c.voice, false);
        break;
    case CommandType::SetVoiceLoop:
        if (c.voice < kVoices) voices_[c.voice].loop = c.flag;
        break;
    case CommandType::SeekVoice:
        if (c.voice < kVoices && voices_[c.voice].active) {
            Voice& v = voices_[c.voice];
            // The modulo is safe from zero because Play never leaves an empty clip active. It
            // wraps for non-looping voices too.
            v.position = (c.frame % v.clip->frames) << 32;
        }
        break;
    case CommandType::PauseSource:
    case CommandType::ResumeSource:
    case CommandType::StopSource:
        for (int i = 0; i < kVoices; ++i) {
            Voice& v = voices_[static_cast<size_t>(i)];
            if (!v.active || v.source != c.source) continue;
            if (c.type == CommandType::StopSource) {
                End(i, false);
            } else if (c.type == CommandType::PauseSource) {
                v.paused = true;
            } else if (v.paused) {
                v.paused = false;
                v.currentGain = 0.0f; // fade back in over one block
            }
        }
        break;
    case CommandType::SourceParams:
        if (c.source < kSources) {
            sources_[c.source] = {c.gain, c.pitch, c.flag};
            // The step has the pitch baked in, so running voices need it recomputed. Volume and
            // mute need nothing here: MixVoice reads them through TargetGain and ramps.
            for (auto& v : voices_)
                if (v.active && v.source == c.source) v.step = StepFor(v);
        }
        break;
    case CommandType::Master:
        masterVolume_ = c.gain;
        paused_ = c.flag;
        break;
    case CommandType::StopAll:
        for (int i = 0; i < kVoices; ++i) End(i, false);
        break;
    }
}

void Mixer::MixVoice(int i, float* out, int frames) {
    Voice& v = voices_[static_cast<size_t>(i)];
    const ClipData& clip = *v.clip;
    const uint64_t len = clip.frames;
    const uint64_t lenFixed = len << 32;
    const float target = TargetGain(v);
    float g = v.currentGain;
    // Spreads the gain change evenly over the block: 0 to 1 over 512 frames adds 1/512 per frame.
    // Render has already rejected a frame count of zero.
    const float dg = (target - g) / static_cast<float>(frames);
    uint64_t pos = v.position;
    const uint64_t step = v.step;

    // Both ends must be zero. The block in which a voice gets muted still ramps down through the
    // normal path; later ones take this shortcut.
    if (g == 0.0f && target == 0.0f) {
        // Silent (muted, volume 0): advance the position without touching samples.
        pos += step * static_cast<uint64_t>(frames);
        if (pos >= lenFixed) {
            if (!v.loop) {
                End(i, true);
                return;
            }
            pos %= lenFixed;
        }
        v.position = pos;
        published_[static_cast<size_t>(i)].status.store(PackStatus(v.generation, pos >> 32), std::memory_order_release);
        return;
    }

    const float* s = clip.samples.data();
    const bool stereo = clip.channels == 2;
    bool ended = false;
    int f = 0;
    // A whole step from a whole position never gains a fraction, so no interpolation is needed for
    // the entire block.
    if (step == kOne && (pos & kFracMask) == 0) {
        // Same rate, unit pitch: straight copy.
        uint64_t idx = pos >> 32;
        for (; f < frames; ++f) {
            if (stereo) {
                out[2 * f] += s[2 * idx] * g;
                out[2 * f + 1] += s[2 * idx + 1] * g;
            } else {
                const float x = s[idx] * g;
                out[2 * f] += x;
                out[2 * f + 1] += x;
            }
            g += dg;
            if (++idx >= len) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                idx = 0;
            }
        }
        pos = idx << 32;
    } else {
        // Resamples by linear interpolation: position 2.25 mixes three quarters of frame 2 with
        // one quarter of frame 3.
        for (; f < frames; ++f) {
            const uint64_t idx = pos >> 32;
            const float frac = static_cast<float>(pos & kFracMask) * kFracScale;
            // The sample after the last is the first when looping, else the last again.
            const uint64_t next = idx + 1 < len ? idx + 1 : (v.loop ? 0 : idx);
            if (stereo) {
                const float l = s[2 * idx] + (s[2 * next] - s[2 * idx]) * frac;
                const float r = s[2 * idx + 1] + (s[2 * next + 1] - s[2 * idx + 1]) * frac;
                out[2 * f] += l * g;
                out[2 * f + 1] += r * g;
            } else {
                const float x = (s[idx] + (s[next] - s[idx]) * frac) * g;
                out[2 * f] += x;
                out[2 * f + 1] += x;
            }
            g += dg;
            pos += step;
            if (pos >= lenFixed) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                // Modulo rather than one subtraction, since a step can be longer than a very short
                // clip.
                pos %= lenFixed;
            }
        }
    }
    if (ended) {
        End(i, true);
        return;
    }
    // Stores the exact target instead of the summed `g`, whose rounding error could keep a muted
    // voice from comparing equal to zero.
    v.currentGain = target;
    v.position = pos;
    published_[static_cast<size_t>(i)].status.store(PackStatus(v.generation, pos >> 32), std::memory_order_release);
}

void Mixer::Render(float* out, int frames) {
    // Runs before both early returns, so commands are applied even for an empty request or while
    // everything is paused. Unpausing depends on this, as it arrives as a command itself.
    ApplyCommands();
    if (frames <= 0) return;
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    // The buffer is already zeroed, so a pause outputs silence, and neither voice positions nor
    // the rendered frame count move.
    if (paused_) return;
    for (int i = 0; i < kVoices; ++i) {
        const Voice& v = voices_[static_cast<size_t>(i)];
        if (v.active && !v.paused) MixVoice(i, out, frames);
    }
    // Clips the finished sum, not each voice. A sum of 0.5 passes unchanged, while 1.0 comes out
    // as 0.9.
    for (size_t k = 0, n = 2 * static_cast<size_t>(frames); k < n; ++k) out[k] = SoftClip(out[k]);
    framesRendered_.fetch_add(static_cast<uint64_t>(frames), std::memory_order_relaxed);
}

} // namespace eng::detail
