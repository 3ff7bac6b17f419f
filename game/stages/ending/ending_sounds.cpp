/*
 * Builds three short clips in code out of noise, square, saw and sine layers. Each maker adds its
 * layers to a ClipBuilder at chosen start times, fades the tail, normalises the level and builds
 * the clip. The public methods keep the result in a function-local static, so synthesis runs on
 * the first call and later calls return the stored clip.
 */
#include "game/stages/ending/ending_sounds.h"

#include "engine/audio/synth/synth.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

using eng::synth::ClipBuilder;
using eng::synth::MidiToHz;
using eng::synth::Wave;

// The output's own rate once audio is running; 48000 when it is not, or when it reports zero, so a
// builder is never given a rate of zero.
int Rate() {
    const int rate = eng::Audio::initialized() ? eng::Audio::sampleRate() : 0;
    return rate > 0 ? rate : 48000;
}

// Two clicks a blink apart, the second brighter: a phone camera's shutter.
eng::AudioClip MakeShutter() {
    ClipBuilder b(0.2f, Rate(), 31);
    for (float at : {0.0f, 0.07f}) {
        // The test on at tells the clicks apart: at 0 s the noise has volume 0.5 behind a 3500 Hz
        // low-pass, at 0.07 s volume 0.7 behind 7000 Hz.
        b.Add({.wave = Wave::Noise, .duration = 0.012f,
               .envelope = {.attack = 0.0005f, .decay = 0.01f, .sustain = 0.1f, .release = 0.02f},
               .volume = at > 0.0f ? 0.7f : 0.5f, .lowPassHz = at > 0.0f ? 7000.0f : 3500.0f},
              at);
        b.Add({.wave = Wave::Square, .frequency = MidiToHz(at > 0.0f ? 91.0f : 84.0f), .duration = 0.008f,
               .envelope = {.attack = 0.0005f, .decay = 0.006f, .sustain = 0.0f, .release = 0.01f}, .volume = 0.15f},
              at);
    }
    return b.FadeOut(0.02f).Normalize(0.75f).Build("shutter");
}

// Three quick high notes up the C major chord, soft sine bells.
eng::AudioClip MakeHearts() {
    ClipBuilder b(0.7f, Rate(), 32);
    const float notes[] = {76.0f, 79.0f, 84.0f}; // E5 G5 C6
    // The notes start at 0, 0.09 and 0.18 s; with a release of 0.25 s they ring over each other.
    for (int i = 0; i < 3; ++i)
        b.Add({.wave = Wave::Sine, .frequency = MidiToHz(notes[i]), .duration = 0.06f,
               .envelope = {.attack = 0.003f, .decay = 0.08f, .sustain = 0.3f, .release = 0.25f}, .volume = 0.45f,
               .vibratoHz = 6.0f, .vibratoCents = 8.0f},
              0.09f * static_cast<float>(i));
    return b.FadeOut(0.08f).Normalize(0.7f).Build("hearts");
}

// A low gurgle that sags: a wobbling saw through a closing low-pass, with a wet noise
// splash on top.
eng::AudioClip MakePuke() {
    ClipBuilder b(0.9f, Rate(), 33);
    // From note 50 down to 38 is twelve semitones, so the pitch sags by one octave.
    b.Add({.wave = Wave::Saw, .frequency = MidiToHz(50.0f), .endFrequency = MidiToHz(38.0f), .duration = 0.55f,
           .envelope = {.attack = 0.03f, .decay = 0.2f, .sustain = 0.6f, .release = 0.2f}, .volume = 0.6f,
           .lowPassHz = 1400.0f, .lowPassEndHz = 300.0f, .vibratoHz = 11.0f, .vibratoCents = 60.0f});
    b.Add({.wave = Wave::Noise, .duration = 0.4f, .envelope = {.attack = 0.05f, .decay = 0.15f, .sustain = 0.4f, .release = 0.2f},
           .volume = 0.3f, .lowPassHz = 1800.0f, .lowPassEndHz = 500.0f},
          0.12f);
    return b.FadeOut(0.1f).Normalize(0.7f).Build("puke");
}

} // namespace

eng::AudioClip EndingSounds::Shutter() {
    // The first call also fixes the sample rate: a clip built before audio starts stays at 48000.
    static const eng::AudioClip clip = MakeShutter();
    return clip;
}

eng::AudioClip EndingSounds::Hearts() {
    static const eng::AudioClip clip = MakeHearts();
    return clip;
}

eng::AudioClip EndingSounds::Puke() {
    static const eng::AudioClip clip = MakePuke();
    return clip;
}

} // namespace Tessary::HyperCasual::Glacimel
