// The standard clip set: soft, short sounds in C major, and a light music loop.
#include <array>
#include <vector>

#include "engine/audio/synth/synth.h"

namespace eng::synth {

namespace {

// C major pitches used below (MIDI).
enum : int { F2 = 41, G2 = 43, A2 = 45, C3 = 48, A3 = 57, B3 = 59, C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67,
             A4 = 69, B4 = 71, C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, C6 = 84, E6 = 88, G6 = 91, C7 = 96 };

constexpr uint32_t kSeed = 0x61C0FFEEu;

AudioClip Button(int rate) {
    ClipBuilder b(0.06f, rate, kSeed);
    // A rounded blip that droops a fifth, with a breath of click on top.
    b.Add({.wave = Wave::Sine, .frequency = MidiToHz(G5), .endFrequency = MidiToHz(C5), .duration = 0.035f,
           .envelope = {.attack = 0.002f, .decay = 0.03f, .sustain = 0.35f, .release = 0.022f}, .volume = 0.8f});
    b.Add({.wave = Wave::Noise, .duration = 0.004f, .envelope = {.attack = 0.0005f, .decay = 0.003f, .sustain = 0.0f, .release = 0.002f},
           .volume = 0.12f, .lowPassHz = 4000.0f});
    return b.FadeOut(0.005f).Normalize(0.7f).Build("button");
}

AudioClip Claim(int rate) {
    ClipBuilder b(0.5f, rate, kSeed + 1);
    // At 60 BPM a beat is a second: a note every 70 ms, the top one held.
    const Note notes[] = {{0.0f, 0.05f, C6, 0.8f}, {0.07f, 0.05f, E6, 0.85f}, {0.14f, 0.05f, G6, 0.9f}, {0.21f, 0.16f, C7, 1.0f}};
    const Tone bright{.wave = Wave::Square, .frequency = 440.0f, .envelope = {.attack = 0.002f, .decay = 0.06f, .sustain = 0.45f, .release = 0.1f},
                      .volume = 0.35f, .duty = 0.25f, .lowPassHz = 6000.0f};
    const Tone body{.wave = Wave::Sine, .frequency = 440.0f, .envelope = {.attack = 0.002f, .decay = 0.08f, .sustain = 0.3f, .release = 0.1f},
                    .volume = 0.4f};
    b.AddSequence(notes, bright, 60.0f).AddSequence(notes, body, 60.0f);
    return b.FadeOut(0.05f).Normalize(0.8f).Build("claim");
}

AudioClip Win(int rate) {
    ClipBuilder b(0.95f, rate, kSeed + 2);
    const Note notes[] = {{0.0f, 0.6f, C5, 0.8f}, {0.75f, 0.6f, E5, 0.9f}, {1.5f, 1.6f, G5, 1.0f}};
    // Triangles are mellow without a filter; filters are serial per sample, and the
    // music is most of the synthesis time.
    const Tone lead{.wave = Wave::Triangle, .frequency = 440.0f, .envelope = {.attack = 0.005f, .decay = 0.08f, .sustain = 0.6f, .release = 0.15f},
                    .volume = 0.5f, .vibratoHz = 6.0f, .vibratoCents = 12.0f};
    const Tone shimmer{.wave = Wave::Sine, .frequency = 440.0f, .envelope = {.attack = 0.005f, .decay = 0.1f, .sustain = 0.4f, .release = 0.15f},
                       .volume = 0.25f};
    std::array<Note, 3> octave{};
    for (size_t i = 0; i < 3; ++i) octave[i] = {notes[i].beat, notes[i].length, notes[i].midi + 12, notes[i].velocity};
    b.AddSequence(notes, lead, 240.0f).AddSequence(octave, shimmer, 240.0f);
    return b.FadeOut(0.08f).Normalize(0.8f).Build("win");
}

AudioClip Lose(int rate) {
    ClipBuilder b(0.95f, rate, kSeed + 3);
    const Tone soft{.wave = Wave::Square, .frequency = MidiToHz(E4), .duration = 0.22f,
                    .envelope = {.attack = 0.01f, .decay = 0.1f, .sustain = 0.6f, .release = 0.08f}, .volume = 0.45f, .lowPassHz = 1400.0f};
    b.Add(soft, 0.0f);
    // The second note sags a little as it fades: the "aww".
    Tone sag = soft;
    sag.frequency = MidiToHz(C4);
    sag.endFrequency = MidiToHz(C4) * 0.96f;
    sag.duration = 0.42f;
    sag.envelope.release = 0.2f;
    sag.vibratoHz = 5.0f;
    sag.vibratoCents = 15.0f;
    b.Add(sag, 0.3f);
    return b.FadeOut(0.05f).Normalize(0.7f).Build("lose");
}

AudioClip Next(int rate) {
    ClipBuilder b(0.6f, rate, kSeed + 4);
    // Noise through a cutoff that sweeps up: air rushing past.
    b.Add({.wave = Wave::Noise, .duration = 0.35f, .envelope = {.attack = 0.18f, .decay = 0.1f, .sustain = 0.55f, .release = 0.22f},
           .volume = 0.8f, .lowPassHz = 350.0f, .lowPassEndHz = 5000.0f});
    return b.FadeOut(0.03f).Normalize(0.6f).Build("next");
}

AudioClip Done(int rate) {
    ClipBuilder b(1.4f, rate, kSeed + 5);
    // A small bell: a C6 strike with the slightly inharmonic partials of metal, the higher
    // ones dying faster, over a soft hum an octave below.
    struct Partial {
        float ratio, volume, decay;
    };
    constexpr Partial partials[] = {{0.5f, 0.18f, 1.2f}, {1.0f, 0.5f, 1.1f}, {2.0f, 0.22f, 0.6f}, {2.76f, 0.16f, 0.4f}, {5.4f, 0.08f, 0.18f}};
    for (const auto& p : partials) {
        b.Add({.wave = Wave::Sine, .frequency = MidiToHz(C6) * p.ratio, .duration = p.decay,
               .envelope = {.attack = 0.002f, .decay = p.decay, .sustain = 0.0f, .release = 0.05f}, .volume = p.volume});
    }
    return b.FadeOut(0.1f).Normalize(0.75f).Build("done");
}

AudioClip CapPop(int rate) {
    ClipBuilder b(0.16f, rate, kSeed + 6);
    b.Add({.wave = Wave::Noise, .duration = 0.012f, .envelope = {.attack = 0.0005f, .decay = 0.01f, .sustain = 0.2f, .release = 0.015f},
           .volume = 0.7f, .lowPassHz = 3500.0f, .lowPassEndHz = 800.0f});
    // The "pop": a sine that drops from high to low in a blink.
    b.Add({.wave = Wave::Sine, .frequency = 950.0f, .endFrequency = 170.0f, .duration = 0.07f,
           .envelope = {.attack = 0.001f, .decay = 0.05f, .sustain = 0.3f, .release = 0.06f}, .volume = 0.9f});
    return b.FadeOut(0.01f).Normalize(0.8f).Build("cap_pop");
}

AudioClip Pour(int rate) {
    // Seamless: the buffer wraps, and the low-pass is settled on the tail first.
    ClipBuilder b(2.0f, rate, kSeed + 7, true);
    b.Add({.wave = Wave::Noise, .duration = 2.0f, .envelope = {.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f}, .volume = 0.5f});
    // Bubbles: quick rising sine chirps at irregular (but fixed) times.
    constexpr float times[] = {0.07f, 0.31f, 0.45f, 0.72f, 0.98f, 1.13f, 1.41f, 1.62f, 1.88f};
    constexpr float pitches[] = {420.0f, 520.0f, 380.0f, 610.0f, 450.0f, 560.0f, 400.0f, 500.0f, 470.0f};
    for (size_t i = 0; i < std::size(times); ++i)
        b.Add({.wave = Wave::Sine, .frequency = pitches[i], .endFrequency = pitches[i] * 1.8f, .duration = 0.03f,
               .envelope = {.attack = 0.003f, .decay = 0.02f, .sustain = 0.4f, .release = 0.02f}, .volume = 0.25f},
              times[i]);
    return b.LowPass(1100.0f).Normalize(0.5f).Build("pour");
}

AudioClip Shake(int rate) {
    // Candies knocking inside a bottle: two firm knocks (the ends of a shake) and a
    // scatter of small ticks, as a loop of one shake cycle.
    ClipBuilder b(0.48f, rate, kSeed + 8, true);
    const Tone tick{.wave = Wave::Noise, .duration = 0.004f, .envelope = {.attack = 0.0005f, .decay = 0.004f, .sustain = 0.0f, .release = 0.01f},
                    .volume = 0.6f, .lowPassHz = 7000.0f};
    const Tone knock{.wave = Wave::Sine, .frequency = 2300.0f, .endFrequency = 1700.0f, .duration = 0.01f,
                     .envelope = {.attack = 0.0005f, .decay = 0.008f, .sustain = 0.0f, .release = 0.012f}, .volume = 0.35f};
    constexpr float firm[] = {0.0f, 0.24f};
    for (float t : firm) {
        b.Add(tick, t);
        b.Add(knock, t);
        b.Add(tick, t + 0.012f);
    }
    constexpr float small[] = {0.035f, 0.06f, 0.09f, 0.13f, 0.17f, 0.275f, 0.3f, 0.335f, 0.37f, 0.41f, 0.45f};
    constexpr float level[] = {0.6f, 0.4f, 0.5f, 0.3f, 0.35f, 0.6f, 0.45f, 0.35f, 0.5f, 0.3f, 0.25f};
    for (size_t i = 0; i < std::size(small); ++i) {
        Tone t = tick;
        t.volume *= level[i];
        t.lowPassHz = 4000.0f + 3000.0f * level[i];
        b.Add(t, small[i]);
    }
    return b.Normalize(0.6f).Build("shake");
}

AudioClip Freezer(int rate) {
    // Whole periods over 2 s (65.5, 66, 131, 196.5 Hz: near C2, with a slow beat) so the
    // loop has no seam; a wisp of fan noise on top.
    ClipBuilder b(2.0f, rate, kSeed + 9, true);
    const Adsr flat{.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f};
    constexpr float hum[][2] = {{65.5f, 0.4f}, {66.0f, 0.25f}, {131.0f, 0.22f}, {196.5f, 0.08f}};
    for (const auto& h : hum) b.Add({.wave = Wave::Sine, .frequency = h[0], .duration = 2.0f, .envelope = flat, .volume = h[1]});
    b.Add({.wave = Wave::Noise, .duration = 2.0f, .envelope = flat, .volume = 0.05f});
    return b.LowPass(600.0f).Normalize(0.5f).Build("freezer");
}

// ---- music ----------------------------------------------------------------------------

constexpr float kBpm = 90.0f;
constexpr int kBars = 16;

// Four-bar melody phrases over C - G - Am - F, in beats from the phrase start.
constexpr Note kPhraseA[] = {
    {0.0f, 1.0f, E5}, {1.0f, 0.5f, G5}, {1.5f, 0.5f, E5}, {2.0f, 1.0f, D5}, {3.0f, 1.0f, C5},
    {4.0f, 1.0f, D5}, {5.0f, 0.5f, B4}, {5.5f, 0.5f, D5}, {6.0f, 2.0f, G5},
    {8.0f, 1.0f, C5}, {9.0f, 0.5f, E5}, {9.5f, 0.5f, C5}, {10.0f, 1.0f, A4}, {11.0f, 1.0f, C5},
    {12.0f, 1.0f, C5}, {13.0f, 1.0f, A4}, {14.0f, 2.0f, G4},
};
constexpr Note kPhraseB[] = {
    {0.0f, 0.5f, G4}, {0.5f, 0.5f, C5}, {1.0f, 0.5f, E5}, {1.5f, 0.5f, G5}, {2.0f, 1.0f, E5}, {3.0f, 1.0f, C5},
    {4.0f, 1.0f, B4}, {5.0f, 1.0f, D5}, {6.0f, 1.0f, G5}, {7.0f, 1.0f, D5},
    {8.0f, 1.0f, E5}, {9.0f, 0.5f, C5}, {9.5f, 0.5f, A4}, {10.0f, 1.0f, E5}, {11.0f, 0.5f, D5}, {11.5f, 0.5f, C5},
    {12.0f, 1.0f, A4}, {13.0f, 1.0f, C5}, {14.0f, 2.0f, C5},
};
// The calm middle: long notes.
constexpr Note kPhraseC[] = {
    {0.0f, 2.0f, A4}, {2.0f, 2.0f, C5}, {4.0f, 2.0f, F5}, {6.0f, 1.0f, E5}, {7.0f, 1.0f, C5},
    {8.0f, 2.0f, E5}, {10.0f, 2.0f, G5}, {12.0f, 4.0f, D5},
};

struct Chord {
    int root;               // bass note
    std::array<int, 3> pad; // close voicing around middle C
};
constexpr Chord kC{C3, {C4, E4, G4}}, kG{G2, {B3, D4, G4}}, kAm{A2, {A3, C4, E4}}, kF{F2, {A3, C4, F4}};
// 16 bars: A (C G Am F) x2, C section (Am F C G), A again.
constexpr std::array<Chord, kBars> kChords{kC, kG, kAm, kF, kC, kG, kAm, kF, kAm, kF, kC, kG, kC, kG, kAm, kF};

AudioClip Music(int rate) {
    const float beats = 4.0f * kBars;
    ClipBuilder b(beats * 60.0f / kBpm, rate, kSeed + 10, true);

    std::vector<Note> melody, bass, pad, kick, hat;
    auto addPhrase = [&](std::span<const Note> phrase, float bar) {
        for (Note n : phrase) {
            n.beat += bar * 4.0f;
            melody.push_back(n);
        }
    };
    addPhrase(kPhraseA, 0);
    addPhrase(kPhraseB, 4);
    addPhrase(kPhraseC, 8);
    addPhrase(kPhraseA, 12);
    for (int bar = 0; bar < kBars; ++bar) {
        const float at = 4.0f * static_cast<float>(bar);
        const Chord& c = kChords[static_cast<size_t>(bar)];
        bass.push_back({at, 1.5f, c.root, 1.0f});
        bass.push_back({at + 2.0f, 1.0f, c.root, 0.8f});
        bass.push_back({at + 3.0f, 0.75f, c.root + 12, 0.6f});
        for (int p : c.pad) pad.push_back({at, 3.8f, p, 1.0f});
        const bool calm = bar >= 8 && bar < 12;
        // The kick's sweep is relative to its pitch: keep every kick at A2 = 110 Hz.
        kick.push_back({at, 0.2f, A2, 1.0f});
        if (!calm) kick.push_back({at + 2.0f, 0.2f, A2, 0.8f});
        for (int e = 0; e < 8; ++e)
            if (!calm || e % 2 == 1) hat.push_back({at + 0.5f * static_cast<float>(e), 0.05f, C5, e % 2 == 1 ? 1.0f : 0.55f});
    }

    // Triangles are mellow without a filter; filters are serial per sample, and the
    // music is most of the synthesis time.
    const Tone lead{.wave = Wave::Triangle, .frequency = 440.0f, .envelope = {.attack = 0.01f, .decay = 0.18f, .sustain = 0.45f, .release = 0.15f},
                    .volume = 0.3f, .vibratoHz = 5.0f, .vibratoCents = 6.0f};
    const Tone bassTone{.wave = Wave::Triangle, .frequency = 440.0f, .envelope = {.attack = 0.01f, .decay = 0.2f, .sustain = 0.6f, .release = 0.1f},
                        .volume = 0.26f};
    const Tone padTone{.wave = Wave::Sine, .frequency = 440.0f, .envelope = {.attack = 0.35f, .decay = 0.5f, .sustain = 0.7f, .release = 0.5f},
                       .volume = 0.09f};
    // A soft kick: a sine thump that drops an octave and a half.
    const Tone kickTone{.wave = Wave::Sine, .frequency = 110.0f, .endFrequency = 45.0f, .envelope = {.attack = 0.002f, .decay = 0.12f, .sustain = 0.0f, .release = 0.05f},
                        .volume = 0.35f};
    const Tone hatTone{.wave = Wave::Noise, .envelope = {.attack = 0.001f, .decay = 0.02f, .sustain = 0.0f, .release = 0.02f}, .volume = 0.05f};

    b.AddSequence(pad, padTone, kBpm)
        .AddSequence(bass, bassTone, kBpm)
        .AddSequence(melody, lead, kBpm)
        .AddSequence(kick, kickTone, kBpm)
        .AddSequence(hat, hatTone, kBpm);
    return b.Normalize(0.6f).Build("music");
}

} // namespace

std::vector<AudioClip> ClipSet::All() const {
    return {button, claim, win, lose, next, done, capPop, pour, shake, freezer, music};
}

AudioClip ClipSet::Find(std::string_view name) const {
    for (const auto& c : All())
        if (c.name() == name) return c;
    return {};
}

ClipSet SynthesizeClipSet(int sampleRate) {
    ClipSet s;
    s.button = Button(sampleRate);
    s.claim = Claim(sampleRate);
    s.win = Win(sampleRate);
    s.lose = Lose(sampleRate);
    s.next = Next(sampleRate);
    s.done = Done(sampleRate);
    s.capPop = CapPop(sampleRate);
    s.pour = Pour(sampleRate);
    s.shake = Shake(sampleRate);
    s.freezer = Freezer(sampleRate);
    s.music = Music(sampleRate);
    return s;
}

} // namespace eng::synth
