// Procedural sound: tones (oscillator + ADSR + pitch sweep + low-pass), note sequences,
// and the standard clip set every sound of the game comes from.
//
// Index
//   Wave, Adsr, Tone           one synthesised voice: what it sounds like and for how long
//   MidiToHz, Note             pitches and notes of a sequence (beats at a tempo)
//   ClipBuilder                mono buffer of a fixed length: add tones and sequences, filter,
//                              normalise, loop-crossfade, then Build an AudioClip
//   ClipSet, SynthesizeClipSet the named clips (button, claim, win, lose, next, done, cap_pop,
//                              pour, shake, freezer, music), all in C major
//
// Everything is deterministic: a builder's noise comes from its seed, so the same calls
// give the same samples on every run. Rendering is plain float loops over a sine table;
// the whole clip set takes a few tens of milliseconds (see bench/audio_bench.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"

namespace eng::synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Attack and decay and release in seconds; sustain is a level 0..1. The gate (Tone::duration)
// covers attack, decay and sustain; the release follows it, from whatever level was reached.
struct Adsr {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
};

struct Tone {
    Wave wave = Wave::Sine;
    float frequency = 440.0f;     // Hz at the start (noise: ignored)
    float endFrequency = 0.0f;    // Hz reached at the end of the gate, exponential glide; 0 = steady
    float duration = 0.1f;        // gate, seconds; the sound lasts duration + release
    Adsr envelope{};
    float volume = 0.5f;          // peak amplitude before the builder's mix
    float duty = 0.5f;            // square: fraction of the period that is high
    float lowPassHz = 0.0f;       // 12 dB/octave low-pass cutoff; 0 = off
    float lowPassEndHz = 0.0f;    // cutoff reached at the end of the sound; 0 = fixed
    float vibratoHz = 0.0f;       // pitch wobble rate; 0 = off
    float vibratoCents = 0.0f;    // wobble depth
};

// Frequency of MIDI note `note` (69 = A4 = 440 Hz; 60 = C4).
float MidiToHz(float note);

// A note of a sequence, timed in beats.
struct Note {
    float beat = 0.0f;       // start
    float length = 1.0f;     // gate, beats
    int midi = 60;
    float velocity = 1.0f;   // scales the instrument's volume
};

// A mono clip under construction. Sounds that run past the end are cut, or, with
// `wrap`, added back at the start so a loop has no seam where notes overlap its end.
class ClipBuilder {
public:
    ClipBuilder(float seconds, int sampleRate = 48000, uint32_t seed = 1, bool wrap = false);

    // Mixes `tone` starting at `at` seconds.
    ClipBuilder& Add(const Tone& tone, float at = 0.0f);
    // Mixes each note with `instrument`'s sound at its pitch; beats at `bpm`, from `at` seconds.
    ClipBuilder& AddSequence(std::span<const Note> notes, const Tone& instrument, float bpm, float at = 0.0f);
    // 12 dB/octave low-pass over the whole buffer.
    ClipBuilder& LowPass(float hz);
    ClipBuilder& Gain(float gain);
    // Scales so the largest magnitude is `peak` (a silent buffer stays silent).
    ClipBuilder& Normalize(float peak = 0.9f);
    // Fades the last `seconds` to silence (one-shots that must not click at the end).
    ClipBuilder& FadeOut(float seconds);
    // Makes the buffer loop without a click: the last `seconds` are cross-faded (equal
    // power) into the start and cut off, so the clip gets that much shorter.
    ClipBuilder& LoopCrossfade(float seconds);

    std::span<float> samples() { return samples_; }
    int sampleRate() const { return sampleRate_; }
    float seconds() const;

    // Hands the buffer to a new clip; the builder is empty afterwards.
    AudioClip Build(std::string name);

private:
    void Render(const Tone& tone, int64_t start, float pitchScale, float velocity);

    std::vector<float> samples_;
    int sampleRate_;
    uint32_t rng_;
    bool wrap_;
};

// The standard set. Loops (pour, shake, freezer, music) are seamless and meant to be
// played with loop on; the rest are one-shots. All pitched sounds are in C major.
struct ClipSet {
    AudioClip button;   // soft pop, 60 ms
    AudioClip claim;    // coin arpeggio
    AudioClip win;      // three rising notes
    AudioClip lose;     // two falling notes
    AudioClip next;     // airy whoosh (noise sweep)
    AudioClip done;     // bell
    AudioClip capPop;   // noise burst with a pitch drop
    AudioClip pour;     // filtered noise, loop
    AudioClip shake;    // rattling ticks, loop
    AudioClip freezer;  // low hum, loop
    AudioClip music;    // ~90 BPM, 16 bars, loop

    // Every clip, in the order above.
    std::vector<AudioClip> All() const;
    // By clip name ("button", "claim", "win", "lose", "next", "done", "cap_pop", "pour",
    // "shake", "freezer", "music"); a null clip when unknown.
    AudioClip Find(std::string_view name) const;
};

// Builds the whole set at `sampleRate` (use the device's rate to skip resampling).
ClipSet SynthesizeClipSet(int sampleRate = 48000);

} // namespace eng::synth
