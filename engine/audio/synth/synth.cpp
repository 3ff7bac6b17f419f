// Tone rendering and the clip builder.
#include "engine/audio/synth/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng::synth {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int kTableSize = 4096;
// Filter and vibrato coefficients change slowly: refresh them every this many samples.
constexpr int kControlRate = 32;

// The table is built once, on the first call, and shared by every tone after that. Its extra last
// entry repeats the start of the cycle, so SineAt can read entry i + 1 even when i is 4095.
const std::array<float, kTableSize + 1>& SineTable() {
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i)
            t[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kTableSize));
        return t;
    }();
    return table;
}

// Linear interpolation between neighbouring entries. The phase must lie in [0, 1), or the index
// leaves the table; 0.25 gives p = 1024, the peak of the sine.
inline float SineAt(const std::array<float, kTableSize + 1>& t, float phase) {
    const float p = phase * static_cast<float>(kTableSize);
    const int i = static_cast<int>(p);
    const float f = p - static_cast<float>(i);
    return t[static_cast<size_t>(i)] + (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]) * f;
}

// Band-limited step correction (polyBLEP) so square and saw do not alias harshly.
inline float PolyBlep(float t, float dt) {
    // Just after a step the correction climbs from -1 to 0 over one sample's worth of phase. With
    // dt = 0.01 and t = 0.005, t becomes 0.5 and the result is -0.25. A dt of 0 matches neither
    // branch, so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Converts a cutoff to the per-sample step of y += a * (x - y). The clamp keeps the result between
// 0 and 1, so the filter stays stable; 1000 Hz at 48000 gives about 0.123.
float OnePoleCoefficient(float hz, int rate) {
    const float fc = std::clamp(hz, 1.0f, 0.45f * static_cast<float>(rate));
    return 1.0f - std::exp(-kTwoPi * fc / static_cast<float>(rate));
}

// Envelope level `n` frames into the gate; lengths in frames.
struct EnvelopeFrames {
    float attack = 0.0f, decay = 0.0f, sustain = 1.0f;
    // Zero-length stages need no special case: their comparison fails before the division is
    // reached. With attack 240, decay 2400 and sustain 0.7, frame 1440 is halfway down the decay
    // and yields 0.85.
    float At(float n) const {
        if (n < attack) return n / attack;
        if (n < attack + decay) return 1.0f - (1.0f - sustain) * (n - attack) / decay;
        return sustain;
    }
};

} // namespace

// Twelve semitones double the frequency, so note 60 is 440 * 2^(-9/12), about 261.6 Hz.
float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// The rate is clamped twice because samples_ is declared, and so initialised, before sampleRate_.
// Negative lengths give an empty buffer. A zero seed is replaced because xorshift can never leave
// the state 0, and the noise would be a constant -1.
ClipBuilder::ClipBuilder(float seconds, int sampleRate, uint32_t seed, bool wrap)
    : samples_(static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(std::clamp(sampleRate, 8000, 192000)) + 0.5f), 0.0f),
      sampleRate_(std::clamp(sampleRate, 8000, 192000)),
      rng_(seed != 0 ? seed : 0x9E3779B9u),
      wrap_(wrap) {}

float ClipBuilder::seconds() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }


// sin(2 pi p) for p in [0, 1): fold to a quarter wave with min/copysign (no branches),
// then an odd polynomial (error below 4e-6).
inline float FastSine(float p) {
    const float t = 0.5f - p;                              // (-0.5, 0.5]: sin(2 pi p) = sin(2 pi t)
    // The folded a stays within 0 to 0.25, which keeps y within a quarter wave, where the
    // polynomial is accurate. For p = 0.75, t is -0.25 and a is 0.25, so s is about 1 and copysign
    // turns it into -1.
    const float a = std::min(std::fabs(t), 0.5f - std::fabs(t)); // sin(pi - y) = sin(y)
    const float y = 6.28318530717958647692f * a;
    const float y2 = y * y;
    const float s = y * (1.0f + y2 * (-1.0f / 6.0f + y2 * (1.0f / 120.0f + y2 * (-1.0f / 5040.0f + y2 * (1.0f / 362880.0f)))));
    return std::copysign(s, t);
}

// Oscillator samples for one control block at a fixed phase increment. Each sample's
// phase is computed from the block start, not accumulated, so there is no serial chain.
// Always a whole block (a fixed trip count lets the compiler vectorise it); the caller
// uses the first `count` samples.
template <Wave W>
void Oscillate(float* out, int count, float& phase, float dt, float duty, uint32_t& rng) {
    for (int i = 0; i < kControlRate; ++i) {
        float p = phase + dt * static_cast<float>(i);
        // Truncation equals floor here because phase and dt are not negative. It also drops
        // several whole cycles at once, which a high dt can build up within a block.
        p -= static_cast<float>(static_cast<int>(p));
        float x = 0.0f;
        if constexpr (W == Wave::Sine) {
            x = FastSine(p);
        } else if constexpr (W == Wave::Square) {
            // p2 is the phase counted from the falling edge: with duty 0.25, p = 0.25 gives 1.0,
            // which wraps to 0. The rising edge at p = 0 adds its correction and the falling edge
            // subtracts its own.
            float p2 = p + 1.0f - duty;
            p2 -= p2 >= 1.0f ? 1.0f : 0.0f;
            x = (p < duty ? 1.0f : -1.0f) + PolyBlep(p, dt) - PolyBlep(p2, dt);
        } else if constexpr (W == Wave::Triangle) {
            x = 4.0f * std::fabs(p - 0.5f) - 1.0f;
        } else if constexpr (W == Wave::Saw) {
            // The saw drops at the wrap, so the correction is subtracted; at p = 0 it lifts -1 to
            // 0, the middle of the jump.
            x = 2.0f * p - 1.0f - PolyBlep(p, dt);
        } else {
            // xorshift32: fast, and identical on every run for a given seed. Only `count`
            // draws, so the sequence does not depend on block padding.
            if (i < count) {
                rng ^= rng << 13;
                rng ^= rng >> 17;
                rng ^= rng << 5;
                x = static_cast<float>(rng) * (2.0f / 4294967295.0f) - 1.0f;
            }
        }
        out[i] = x;
    }
    // Advance by the samples really used, not the padded block, so the next block continues the
    // wave without a jump.
    phase += dt * static_cast<float>(count);
    phase -= static_cast<float>(static_cast<int>(phase));
}

// Adds one tone to the buffer block by block: oscillator, then filter, then envelope and mix.
// Existing samples are summed with, never replaced. `start` is a frame index and may be negative
// or past the end.
void ClipBuilder::Render(const Tone& tone, int64_t start, float pitchScale, float velocity) {
    const int64_t size = static_cast<int64_t>(samples_.size());
    // An empty buffer must leave here, since the wrap below takes a remainder by size.
    if (size == 0) return;
    const float rate = static_cast<float>(sampleRate_);
    const Adsr& e = tone.envelope;
    const float gate = std::max(0.0f, tone.duration) * rate;
    const float release = std::max(0.0f, e.release) * rate;
    const int64_t total = static_cast<int64_t>(gate + release);
    if (total <= 0) return;
    const EnvelopeFrames env{std::max(0.0f, e.attack) * rate, std::max(0.0f, e.decay) * rate, std::clamp(e.sustain, 0.0f, 1.0f)};
    // A gate shorter than attack plus decay releases from the level reached by then, not from
    // sustain, so the level does not jump.
    const float releaseFrom = env.At(gate);
    auto level = [&](float n) {
        if (n < gate) return env.At(n);
        return release > 0.0f ? std::max(0.0f, releaseFrom * (1.0f - (n - gate) / release)) : 0.0f;
    };
    const float amp = tone.volume * velocity;

    const float nyquistSafe = 0.45f * rate;
    const float f0 = std::clamp(tone.frequency * pitchScale, 0.0f, nyquistSafe);
    const float f1 = tone.endFrequency > 0.0f ? std::clamp(tone.endFrequency * pitchScale, 1.0f, nyquistSafe) : f0;
    // These conditions also protect the glide below from dividing by a zero gate or a zero f0.
    const bool sweep = gate > 1.0f && f0 > 0.0f && f1 != f0;

    const bool filtered = tone.lowPassHz > 0.0f;
    const float cut0 = tone.lowPassHz;
    const float cut1 = tone.lowPassEndHz > 0.0f ? tone.lowPassEndHz : cut0;
    float a = filtered ? OnePoleCoefficient(cut0, sampleRate_) : 1.0f;
    float y1 = 0.0f, y2 = 0.0f;

    const bool vibrato = tone.vibratoHz > 0.0f && tone.vibratoCents != 0.0f;
    float vibPhase = 0.0f;
    const auto& table = SineTable();
    const float duty = std::clamp(tone.duty, 0.05f, 0.95f);

    // Control values (pitch, cutoff, envelope slope) are held or interpolated across
    // blocks of kControlRate frames: inaudible, and the inner loops stay branch-free.
    std::array<float, kControlRate> block{};
    float phase = 0.0f;
    for (int64_t n0 = 0; n0 < total; n0 += kControlRate) {
        const int count = static_cast<int>(std::min<int64_t>(kControlRate, total - n0));
        const float fn0 = static_cast<float>(n0);
        const float t = fn0 / static_cast<float>(total);
        // Exponential glide over the gate, then held.
        float f = sweep ? f0 * std::pow(f1 / f0, std::min(fn0, gate) / gate) : f0;
        if (vibrato) {
            // 1200 cents make an octave, so a depth of 50 swings the pitch by a factor of about
            // 1.029 either way. The phase is wrapped afterwards because SineAt needs it below 1.
            f *= std::exp2(tone.vibratoCents / 1200.0f * SineAt(table, vibPhase));
            vibPhase += tone.vibratoHz * static_cast<float>(kControlRate) / rate;
            vibPhase -= std::floor(vibPhase);
        }
        // Vibrato can push f above the limit already applied to f0 and f1, so the step is capped
        // again.
        const float dt = std::min(f / rate, 0.45f);
        // Unlike the pitch, the cutoff glides over the whole sound, release included. A fixed
        // cutoff keeps the coefficient computed before the loop.
        if (filtered && cut1 != cut0) a = OnePoleCoefficient(cut0 * std::pow(cut1 / cut0, t), sampleRate_);

        switch (tone.wave) {
        case Wave::Sine: Oscillate<Wave::Sine>(block.data(), count, phase, dt, duty, rng_); break;
        case Wave::Square: Oscillate<Wave::Square>(block.data(), count, phase, dt, duty, rng_); break;
        case Wave::Triangle: Oscillate<Wave::Triangle>(block.data(), count, phase, dt, duty, rng_); break;
        case Wave::Saw: Oscillate<Wave::Saw>(block.data(), count, phase, dt, duty, rng_); break;
        case Wave::Noise: Oscillate<Wave::Noise>(block.data(), count, phase, dt, duty, rng_); break;
        }
        if (filtered) {
            for (int i = 0; i < count; ++i) {
                // Two one-pole stages in series give the 12 dB per octave slope. y1 and y2 carry
                // over between blocks; resetting them would click at every block edge.
                y1 += a * (block[static_cast<size_t>(i)] - y1);
                y2 += a * (y1 - y2);
                block[static_cast<size_t>(i)] = y2;
            }
        }
        // The envelope's corners are kept exact; between them it is linear anyway.
        float l = level(fn0) * amp;
        const float l1 = level(fn0 + static_cast<float>(count)) * amp;
        // A straight line across a block would cut off a bend inside it. With an attack of 240
        // frames, the block from 224 to 256 holds the peak, so its level is worked out per sample.
        const bool corner = (fn0 < env.attack && fn0 + count > env.attack) ||
                            (fn0 < env.attack + env.decay && fn0 + count > env.attack + env.decay) ||
                            (fn0 < gate && fn0 + count > gate);
        const float dl = (l1 - l) / static_cast<float>(count);
        const int64_t idx0 = start + n0;
        // The direct path needs the whole block inside the buffer; blocks that straddle an edge or
        // hold a corner take the checked loop below.
        if (!corner && idx0 >= 0 && idx0 + count <= size) {
            float* out = samples_.data() + idx0;
            if (count == kControlRate) {
                for (int i = 0; i < kControlRate; ++i) out[i] += block[static_cast<size_t>(i)] * (l + dl * static_cast<float>(i));
            } else {
                for (int i = 0; i < count; ++i) out[i] += block[static_cast<size_t>(i)] * (l + dl * static_cast<float>(i));
            }
            continue;
        }
        for (int i = 0; i < count; ++i) {
            int64_t idx = idx0 + i;
            if (idx < 0 || idx >= size) {
                if (!wrap_) continue;
                // The remainder of a negative index is negative in C++, hence the second step: -3
                // in a buffer of 100 becomes 97.
                idx = ((idx % size) + size) % size;
            }
            const float lv = corner ? level(fn0 + static_cast<float>(i)) * amp : l + dl * static_cast<float>(i);
            samples_[static_cast<size_t>(idx)] += block[static_cast<size_t>(i)] * lv;
        }
        // Every later block would start past the end, so without wrap there is nothing left to
        // mix.
        if (!wrap_ && idx0 + count >= size) break;
    }
}

ClipBuilder& ClipBuilder::Add(const Tone& tone, float at) {
    Render(tone, static_cast<int64_t>(std::llround(static_cast<double>(at) * sampleRate_)), 1.0f, 1.0f);
    return *this;
}

// Only gate and pitch change per note. Envelope times stay in seconds whatever the tempo, so a
// release can overlap the next note.
ClipBuilder& ClipBuilder::AddSequence(std::span<const Note> notes, const Tone& instrument, float bpm, float at) {
    const float secondsPerBeat = 60.0f / std::max(bpm, 1.0f);
    for (const Note& note : notes) {
        Tone t = instrument;
        t.duration = note.length * secondsPerBeat;
        const float hz = MidiToHz(static_cast<float>(note.midi));
        const float scale = instrument.frequency > 0.0f ? hz / instrument.frequency : 1.0f;
        t.frequency = hz;
        // Scaling the end pitch keeps the sweep's interval: an instrument gliding 440 to 220 still
        // falls one octave on note 60, from about 261.6 to 130.8.
        if (t.endFrequency > 0.0f) t.endFrequency *= scale;
        const double start = static_cast<double>(at) + static_cast<double>(note.beat) * secondsPerBeat;
        Render(t, static_cast<int64_t>(std::llround(start * sampleRate_)), 1.0f, note.velocity);
    }
    return *this;
}

ClipBuilder& ClipBuilder::LowPass(float hz) {
    // Written as a negated comparison so that NaN is refused along with zero and negative cutoffs.
    if (samples_.empty() || !(hz > 0.0f)) return *this;
    const float a = OnePoleCoefficient(hz, sampleRate_);
    float y1 = 0.0f, y2 = 0.0f;
    if (wrap_) {
        // Settle the filter on the tail first, so the start continues from the end.
        const size_t warm = std::min(samples_.size(), static_cast<size_t>(sampleRate_ / 5));
        // This pass, at most a fifth of a second, only updates the filter state; the samples must
        // stay unfiltered for the main loop.
        for (size_t i = samples_.size() - warm; i < samples_.size(); ++i) {
            y1 += a * (samples_[i] - y1);
            y2 += a * (y1 - y2);
        }
    }
    for (float& s : samples_) {
        y1 += a * (s - y1);
        y2 += a * (y1 - y2);
        s = y2;
    }
    return *this;
}

ClipBuilder& ClipBuilder::Gain(float gain) {
    for (float& s : samples_) s *= gain;
    return *this;
}

ClipBuilder& ClipBuilder::Normalize(float peak) {
    float m = 0.0f;
    for (float s : samples_) m = std::max(m, std::fabs(s));
    // A silent buffer is skipped because its peak of 0 would be a divisor.
    if (m > 0.0f) Gain(peak / m);
    return *this;
}

ClipBuilder& ClipBuilder::FadeOut(float seconds) {
    const size_t n = std::min(samples_.size(), static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate_)));
    const size_t first = samples_.size() - n;
    // Using i + 1 makes the last sample exactly 0: four samples are scaled by 0.75, 0.5, 0.25 and
    // 0. A length beyond the buffer fades all of it.
    for (size_t i = 0; i < n; ++i) samples_[first + i] *= 1.0f - static_cast<float>(i + 1) / static_cast<float>(n);
    return *this;
}

ClipBuilder& ClipBuilder::LoopCrossfade(float seconds) {
    const size_t x = static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate_));
    // The head and tail must not overlap, so a fade longer than half the buffer leaves the clip
    // unchanged.
    if (x == 0 || 2 * x > samples_.size()) return *this;
    const size_t keep = samples_.size() - x;
    for (size_t i = 0; i < x; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(x);
        // With 1000 samples and x = 100, sample 0 becomes old sample 900, which naturally follows
        // 899, the new last one. The squared weights add up to 1, which keeps the loudness of
        // unrelated signals steady.
        samples_[i] = samples_[i] * std::sqrt(w) + samples_[keep + i] * std::sqrt(1.0f - w);
    }
    samples_.resize(keep);
    return *this;
}

AudioClip ClipBuilder::Build(std::string name) {
    AudioClip clip = AudioClip::Create(std::move(name), std::move(samples_), 1, sampleRate_);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly; later Add calls
    // then return early in Render.
    samples_.clear();
    return clip;
}

} // namespace eng::synth
