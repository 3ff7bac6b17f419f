/*
 * Exercises the audio service by rendering a chosen number of frames by hand and comparing the
 * samples with values worked out from the clips, then checks the synthesizer by measuring
 * frequency, peak and loudness. The playback tests share one process-wide service, so the fixture
 * starts it on a null device and shuts it down around each test, and tests outside the fixture
 * that start it do their own shutdown. Control calls go to the service, the device pulls the mix,
 * and an Update follows before state is queried. One test replaces hand rendering with a real SDL
 * callback thread, so it waits on the clock instead of counting frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/detail/mixer.h"
#include "engine/audio/synth/synth.h"
#include "engine/platform/sdl/sdl_audio.h"

using eng::Audio;
using eng::AudioClip;
using eng::NullAudioDevice;
using eng::SourceHandle;
using eng::VoiceHandle;

namespace {

// A flat signal makes the output equal to the sum of the gains applied to it, so a level can be
// checked at any frame without knowing the playback position.
AudioClip Constant(float value, int frames, int rate = 48000) {
    return AudioClip::Create("dc", std::vector<float>(static_cast<size_t>(frames), value), 1, rate);
}

// Frame f of the clip holds f / frames / 2 (below the soft clipper's knee): positions can
// be read back from the output.
AudioClip Ramp(int frames, int rate = 48000) {
    std::vector<float> s(static_cast<size_t>(frames));
    // With 100 frames, frame 50 holds 0.5 * 50 / 100 = 0.25 and the last frame holds 0.495, so a
    // wrap shows as a drop back to 0.
    for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = 0.5f * static_cast<float>(i) / static_cast<float>(frames);
    return AudioClip::Create("ramp", std::move(s), 1, rate);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto dev = std::make_unique<NullAudioDevice>();
        // The raw pointer has to be taken before the move, because dev is empty once Init has
        // received it.
        device = dev.get();
        ASSERT_TRUE(Audio::Init(std::move(dev), {.sampleRate = 48000, .bufferFrames = 256}));
    }
    void TearDown() override { Audio::Shutdown(); }

    // Renders exactly `frames` and returns the left channel of what came out.
    std::vector<float> Render(int frames) {
        // The capture size is set before rendering so that the returned vector covers this call's
        // frames and index 0 is the first of them.
        device->SetCapture(static_cast<size_t>(frames));
        device->RenderFrames(frames);
        // A zero step adds no playing time, but it runs the service's regular update, so queries
        // made after Render reflect the frames just mixed.
        Audio::Update(0.0);
        std::vector<float> left;
        // Captured samples are interleaved left and right, so a step of two picks out the left
        // channel.
        for (size_t i = 0; i < device->captured().size(); i += 2) left.push_back(device->captured()[i]);
        return left;
    }

    // Not owned here: Init takes the unique_ptr, and this pointer must not be used after Shutdown.
    NullAudioDevice* device = nullptr;
};

} // namespace

TEST_F(AudioTest, MixerSumsVoicesAndSoftClips) {
    struct Case {
        std::vector<float> voices;
        float expected;
    };
    // Sums below the clipper's knee must come out unchanged, while 4 * 0.4 = 1.6 and 3 * -0.9 =
    // -2.7 must follow the curve. The last case negates SoftClip(2.7), so it also requires the
    // curve to be symmetric around zero.
    const std::vector<Case> cases = {
        {{0.25f}, 0.25f},
        {{0.25f, 0.25f}, 0.5f},
        {{0.5f, -0.2f}, 0.3f},
        {{0.4f, 0.4f, 0.4f, 0.4f}, eng::detail::SoftClip(1.6f)},
        {{-0.9f, -0.9f, -0.9f}, -eng::detail::SoftClip(2.7f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices.size());
        // The clips last 4800 frames but a case renders 256, so voices of the previous case would
        // still sound and add to this sum.
        Audio::StopAll();
        for (float v : c.voices) Audio::PlayClip(Constant(v, 4800));
        const auto out = Render(256);
        // A stride of 37 looks at seven frames spread over the block, which is enough for a signal
        // that should be flat.
        for (size_t i = 0; i < out.size(); i += 37) EXPECT_NEAR(out[i], c.expected, 1e-5f);
        // Both channels carry a mono clip.
        EXPECT_EQ(device->captured()[0], device->captured()[1]);
    }
    // These pin the curve itself: identity at 0.7, already above 0.8 at 1.6, and still under full
    // scale at 100.
    EXPECT_GT(eng::detail::SoftClip(1.6f), 0.8f);
    EXPECT_LT(eng::detail::SoftClip(100.0f), 1.0f);
    EXPECT_EQ(eng::detail::SoftClip(0.7f), 0.7f);
}

TEST_F(AudioTest, VolumeMuteAndMasterScaleWithoutStoppingTime) {
    // The expected level is clip value times source volume, 0.4 * 0.5 = 0.2. The whole test
    // renders 6336 frames, well short of the clip's 48000, so GetTime never wraps in the middle of
    // a measurement.
    const SourceHandle s = Audio::CreateSource({.clip = Constant(0.4f, 48000), .volume = 0.5f, .loop = true});
    Audio::Play(s);
    EXPECT_NEAR(Render(256).back(), 0.2f, 1e-5f);

    // A volume change ramps over one block (no zipper noise), then holds.
    Audio::SetVolume(s, 1.0f);
    auto out = Render(256);
    // Halfway through the block the gain must lie strictly between the old and new levels; a jump
    // would give 0.4 here.
    EXPECT_GT(out[128], 0.2f);
    EXPECT_LT(out[128], 0.4f);
    EXPECT_NEAR(Render(256).back(), 0.4f, 1e-5f);

    Audio::SetMasterVolume(0.25f);
    // This block absorbs the master volume's ramp, so the next one can be compared with the
    // settled level of 0.4 * 0.25 = 0.1.
    Render(256);
    EXPECT_NEAR(Render(256).back(), 0.1f, 1e-5f);
    Audio::SetMasterVolume(1.0f);

    Audio::SetMute(s, true);
    const float before = Audio::GetTime(s);
    // The first block after muting may still be fading, so silence is checked in the next render.
    // Both count as elapsed time: 256 + 4800 = 5056 frames.
    Render(256);
    out = Render(4800);
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_TRUE(Audio::IsPlaying(s)) << "muted sources keep playing";
    EXPECT_NEAR(Audio::GetTime(s) - before, 5056.0f / 48000.0f, 1e-4f);
    EXPECT_TRUE(Audio::GetMute(s));
    Audio::SetVolume(s, 7.0f);
    EXPECT_EQ(Audio::GetVolume(s), 1.0f) << "clamped";
}

TEST_F(AudioTest, LoopsWrapAndNonLoopsEnd) {
    const AudioClip ramp = Ramp(100);
    const SourceHandle looped = Audio::CreateSource({.clip = ramp, .loop = true});
    Audio::Play(looped);
    // 250 frames over a 100-frame loop wrap twice and stop at position 50. Output 150 is therefore
    // clip frame 50, or 0.25, and outputs 99 and 100 are the last and first frames on either side
    // of a wrap.
    const auto out = Render(250);
    EXPECT_NEAR(out[150], 0.25f, 1e-6f);
    EXPECT_NEAR(out[99], 0.495f, 1e-6f);
    EXPECT_NEAR(out[100], 0.0f, 1e-6f);
    EXPECT_TRUE(Audio::IsPlaying(looped));
    EXPECT_NEAR(Audio::GetTime(looped), 50.0f / 48000.0f, 1e-7f);

    // Loop off while running: it finishes the current pass and ends.
    Audio::SetLoop(looped, false);
    // The loop stood at frame 50, so 50 frames remain and a render of 100 runs past the end.
    // Ending also resets the reported time to 0.
    Render(100);
    EXPECT_FALSE(Audio::IsPlaying(looped));
    EXPECT_EQ(Audio::GetTime(looped), 0.0f);

    const SourceHandle once = Audio::CreateSource({.clip = ramp});
    Audio::Play(once);
    // Rendering past frame 100 shows that the last clip frame is still played and that exact
    // silence follows it directly.
    const auto single = Render(150);
    EXPECT_NEAR(single[99], 0.495f, 1e-6f);
    EXPECT_EQ(single[100], 0.0f);
    EXPECT_FALSE(Audio::IsPlaying(once));
    EXPECT_EQ(Audio::ActiveVoiceCount(), 0) << "finished voices are reclaimed";
}

TEST_F(AudioTest, OneShotsOverlapAndFinishOnTheirOwn) {
    const AudioClip blip = Constant(0.1f, 480); // 10 ms
    const SourceHandle sfx = Audio::CreateSource({.volume = 1.0f});
    const VoiceHandle a = Audio::PlayOneShot(sfx, blip);
    Render(240);
    const VoiceHandle b = Audio::PlayOneShot(sfx, blip, 0.5f);
    EXPECT_EQ(Audio::ActiveVoiceCount(), 2);
    // The first blip plays its second half while the other plays its first half at half volume,
    // giving 0.1 + 0.05 = 0.15. The first then ends exactly at frame 480 and the second has 240
    // frames left.
    auto out = Render(240);
    EXPECT_NEAR(out[10], 0.15f, 1e-5f) << "the second overlaps the first instead of cutting it";
    EXPECT_FALSE(Audio::IsPlaying(sfx)) << "one-shots are not the source's clip";
    EXPECT_FALSE(Audio::IsPlaying(a));
    EXPECT_TRUE(Audio::IsPlaying(b));
    out = Render(480);
    EXPECT_NEAR(out[0], 0.05f, 1e-5f);
    EXPECT_FALSE(Audio::IsPlaying(b));
    EXPECT_EQ(Audio::ActiveVoiceCount(), 0);

    // One-shots follow their source's volume and mute.
    Audio::SetVolume(sfx, 0.5f);
    // The voice must start directly at the source's current volume: 0.1 * 0.5 is expected as early
    // as frame 10, which leaves no room for a ramp from another level.
    Audio::PlayOneShot(sfx, blip);
    EXPECT_NEAR(Render(64)[10], 0.05f, 1e-5f);
    Audio::SetMute(sfx, true);
    Render(64);
    // Just 192 of the blip's 480 frames have been rendered by now, so the silence comes from the
    // mute and not from the clip ending.
    EXPECT_EQ(Render(64)[10], 0.0f);
    // A generation of zero marks a handle that refers to no voice.
    EXPECT_FALSE(Audio::PlayOneShot(sfx, AudioClip()).generation) << "no clip, no voice";
}

TEST_F(AudioTest, PlayPauseUnPauseStopSemantics) {
    // A one-second ramp makes the output half the position in seconds, so one sample tells where
    // playback stands.
    const SourceHandle s = Audio::CreateSource({.clip = Ramp(48000)});
    EXPECT_FALSE(Audio::IsPlaying(s));
    Audio::Play(s);
    EXPECT_TRUE(Audio::IsPlaying(s)) << "playing from the call on, before the mixer runs";
    Render(4800);
    EXPECT_NEAR(Audio::GetTime(s), 0.1f, 1e-6f);

    // The one-shot is started and paused with no rendering in between, so it must be held at its
    // first frame and be heard from there after UnPause.
    const VoiceHandle shot = Audio::PlayOneShot(s, Constant(0.3f, 48000));
    Audio::Pause(s);
    EXPECT_FALSE(Audio::IsPlaying(s));
    EXPECT_TRUE(Audio::IsPaused(s));
    auto out = Render(2400);
    EXPECT_EQ(out[100], 0.0f) << "pause holds the clip and the source's one-shots";
    EXPECT_NEAR(Audio::GetTime(s), 0.1f, 1e-6f);

    Audio::UnPause(s);
    EXPECT_TRUE(Audio::IsPlaying(s));
    out = Render(4800);
    // 4800 frames were heard before the pause and 4800 after it, so the last output is ramp frame
    // 9599 plus the one-shot's 0.3. Frames counted during the pause would push this value up.
    EXPECT_NEAR(out.back(), 0.3f + 0.5f * 9599.0f / 48000.0f, 1e-4f) << "both resume where they were";

    Audio::Stop(s);
    EXPECT_FALSE(Audio::IsPlaying(s));
    EXPECT_FALSE(Audio::IsPlaying(shot)) << "stop ends the source's one-shots too";
    EXPECT_EQ(Audio::GetTime(s), 0.0f);
    EXPECT_EQ(Render(256).back(), 0.0f);

    // Play restarts from the top, also when already playing.
    Audio::Play(s);
    // Playback is moved away from the start first; without a restart the next sample would be 0.05
    // instead of 0.
    Render(4800);
    Audio::Play(s);
    EXPECT_NEAR(Render(100)[0], 0.0f, 1e-6f);

    // SetTime seeks a running clip, or sets where the next Play starts.
    Audio::SetTime(s, 0.5f);
    // Rendering a single frame reads the position right after the seek: 0.5 s is frame 24000 of
    // 48000, which holds 0.25.
    EXPECT_NEAR(Render(1)[0], 0.25f, 1e-4f);
    Audio::Stop(s);
    // Stop resets the time to 0, so the start position has to be set after it. Play then begins at
    // frame 12000, whose value is 0.125.
    Audio::SetTime(s, 0.25f);
    EXPECT_NEAR(Audio::GetTime(s), 0.25f, 1e-6f);
    Audio::Play(s);
    EXPECT_NEAR(Render(1)[0], 0.125f, 1e-4f);

    // A different clip stops the current one; the same clip does not.
    Audio::SetClip(s, Audio::GetClip(s));
    EXPECT_TRUE(Audio::IsPlaying(s));
    // This clip differs from the ramp, so the running voice must end even though the source itself
    // stays valid.
    Audio::SetClip(s, Constant(0.1f, 100));
    EXPECT_FALSE(Audio::IsPlaying(s));

    // Pausing a stopped source, unpausing a playing one: no effect.
    Audio::Stop(s);
    Audio::Pause(s);
    EXPECT_FALSE(Audio::IsPaused(s));
    Audio::Play(s);
    Audio::UnPause(s);
    EXPECT_TRUE(Audio::IsPlaying(s));
}

TEST_F(AudioTest, NullDeviceAdvancesPlaybackWithTheClock) {
    const SourceHandle s = Audio::CreateSource({.clip = Constant(0.2f, 48000)}); // 1 s
    Audio::Play(s);
    // A step of 1/60 s is 800 frames at 48 kHz, so 30 steps give 24000 frames, or half a second.
    // The null device renders them from Update, with no call to Render.
    for (int frame = 0; frame < 30; ++frame) Audio::Update(1.0 / 60.0);
    EXPECT_NEAR(Audio::GetTime(s), 0.5f, 1.0f / 48000.0f);
    EXPECT_TRUE(Audio::IsPlaying(s));
    for (int frame = 0; frame < 30; ++frame) Audio::Update(1.0 / 60.0);
    EXPECT_FALSE(Audio::IsPlaying(s)) << "a one-second clip is over after 60 frames";
    // Fractions of a frame carry over: 60 frames of 1/60 s are exactly one second.
    EXPECT_EQ(device->framesRendered(), 48000u);

    // The listener pause freezes time.
    Audio::Play(s);
    // 0.1 s plays before the pause and 0.1 s after it, while the 0.5 s step in between must count
    // for nothing. Unlike Pause on a source, the listener pause leaves IsPlaying true.
    Audio::Update(0.1);
    Audio::SetPaused(true);
    Audio::Update(0.5);
    EXPECT_NEAR(Audio::GetTime(s), 0.1f, 1e-4f);
    EXPECT_TRUE(Audio::IsPlaying(s));
    Audio::SetPaused(false);
    Audio::Update(0.1);
    EXPECT_NEAR(Audio::GetTime(s), 0.2f, 1e-4f);
    // Garbage time steps do nothing.
    Audio::Update(-1.0);
    // NAN needs its own case because it is neither below nor above zero, so a plain sign check
    // does not catch it.
    Audio::Update(NAN);
    EXPECT_NEAR(Audio::GetTime(s), 0.2f, 1e-4f);
}

TEST_F(AudioTest, ResamplesOtherRatesAndFollowsPitch) {
    // A 24 kHz ramp at a 48 kHz output: twice the frames, linearly interpolated.
    const SourceHandle s = Audio::CreateSource({.clip = Ramp(1000, 24000)});
    Audio::Play(s);
    // Each output frame advances half a source frame. Output 200 is source frame 100, or 0.05, and
    // output 201 falls at 100.5, or 0.05025. The 1000 source frames therefore fill outputs 0 to
    // 1999.
    auto out = Render(2100);
    EXPECT_NEAR(out[200], 0.05f, 1e-6f);
    EXPECT_NEAR(out[201], 0.05025f, 1e-6f) << "midway between two source frames";
    EXPECT_GT(out[1999], 0.495f);
    EXPECT_EQ(out[2000], 0.0f) << "one second of 24 kHz audio lasts one second";

    // Pitch multiplies the half-frame step, so the clip now advances one source frame per output
    // and lasts 1000 frames.
    Audio::SetPitch(s, 2.0f);
    Audio::Play(s);
    out = Render(1100);
    EXPECT_NEAR(out[500], 0.25f, 1e-6f);
    EXPECT_EQ(out[1000], 0.0f);
    EXPECT_FALSE(Audio::IsPlaying(s));
}

TEST_F(AudioTest, HandlesAreTypedAndDieWithTheirSource) {
    EXPECT_FALSE(Audio::IsValid(SourceHandle{}));
    const SourceHandle s = Audio::CreateSource({.clip = Constant(0.2f, 48000), .loop = true});
    ASSERT_TRUE(Audio::IsValid(s));
    Audio::Play(s);
    const VoiceHandle shot = Audio::PlayOneShot(s, Constant(0.1f, 48000));
    Audio::DestroySource(s);
    EXPECT_FALSE(Audio::IsValid(s));
    EXPECT_FALSE(Audio::IsPlaying(shot));
    // Both the looping clip and the one-shot must be gone as soon as the source is destroyed,
    // before the mixer runs again.
    EXPECT_EQ(Audio::ActiveVoiceCount(), 0);
    EXPECT_EQ(Render(256).back(), 0.0f);
    // Calls on a dead handle are harmless no-ops; a new source on the same slot does not
    // answer to the old handle.
    Audio::Play(s);
    const SourceHandle t = Audio::CreateSource();
    // The slot is reused, so the indices match and the handles must differ in something other than
    // the index.
    EXPECT_EQ(t.index, s.index);
    EXPECT_NE(t, s);
    // If the old handle reached the new source, its volume would read 0.1 instead of the default
    // 1.
    Audio::SetVolume(s, 0.1f);
    EXPECT_EQ(Audio::GetVolume(t), 1.0f);
    EXPECT_FALSE(Audio::IsPlaying(s));
}

TEST_F(AudioTest, VoiceStealingTakesTheOldestOneShot) {
    const SourceHandle music = Audio::CreateSource({.clip = Constant(0.001f, 48000), .loop = true});
    // The music starts first and is thus the oldest voice of all, so stealing purely by age would
    // take it. Together with kMaxVoices - 1 one-shots it fills the pool exactly.
    Audio::Play(music);
    std::vector<VoiceHandle> shots;
    for (int i = 0; i < Audio::kMaxVoices - 1; ++i) shots.push_back(Audio::PlayClip(Constant(0.001f, 48000)));
    EXPECT_EQ(Audio::ActiveVoiceCount(), Audio::kMaxVoices);
    // One voice too many: the first one-shot must give way, the second must survive, and the total
    // must stay at the limit.
    const VoiceHandle extra = Audio::PlayClip(Constant(0.001f, 48000));
    EXPECT_TRUE(Audio::IsPlaying(extra));
    EXPECT_FALSE(Audio::IsPlaying(shots.front()));
    EXPECT_TRUE(Audio::IsPlaying(shots[1]));
    EXPECT_TRUE(Audio::IsPlaying(music)) << "a source's own clip is never stolen";
    EXPECT_EQ(Audio::ActiveVoiceCount(), Audio::kMaxVoices);
}

TEST_F(AudioTest, ManyCommandsWithoutPumpingStayConsistent) {
    // More commands than the queue holds, with no Update in between (a headless test
    // that never pumps): the service applies them itself rather than dropping any.
    const SourceHandle s = Audio::CreateSource({.clip = Constant(0.25f, 48000), .loop = true});
    // This issues 10000 commands. The last pass has i = 4999, which is odd, so the volume must end
    // at 1 and the output at 0.25; a lost or reordered final command would show as 0.125.
    for (int i = 0; i < 5000; ++i) {
        Audio::Play(s);
        Audio::SetVolume(s, (i % 2) ? 1.0f : 0.5f);
    }
    EXPECT_TRUE(Audio::IsPlaying(s));
    // The first block lets the volume ramp finish before the level is read from the second.
    Render(256);
    EXPECT_NEAR(Render(256).back(), 0.25f, 1e-5f);
}

TEST(AudioClip, CreateValidatesAndSanitises) {
    // Creation reports bad input through a clip that tests false, here for three channels and for
    // a rate of 100.
    EXPECT_FALSE(AudioClip::Create("x", std::vector<float>{0.1f}, 3, 48000));
    EXPECT_FALSE(AudioClip::Create("x", std::vector<float>{0.1f}, 1, 100));
    EXPECT_FALSE(AudioClip());
    EXPECT_EQ(AudioClip().length(), 0.0f);

    // Five values in two channels make two full frames and one leftover value. The non-finite
    // entries at indices 1 and 2 must become 0, since one such sample would spoil a whole mix.
    // samples() counts frames, not single values.
    const float raw[] = {0.1f, NAN, INFINITY, -0.2f, 0.5f};
    const AudioClip c = AudioClip::Create("st", raw, 2, 44100);
    ASSERT_TRUE(c);
    EXPECT_EQ(c.name(), "st");
    EXPECT_EQ(c.channels(), 2);
    EXPECT_EQ(c.frequency(), 44100);
    EXPECT_EQ(c.samples(), 2u) << "the trailing half frame is dropped";
    EXPECT_EQ(c.data()[1], 0.0f);
    EXPECT_EQ(c.data()[2], 0.0f);
    EXPECT_NEAR(c.length(), 2.0f / 44100.0f, 1e-9f);
    const AudioClip copy = c;
    EXPECT_EQ(copy, c);
    EXPECT_NE(AudioClip::Create("st", raw, 2, 44100), c) << "equality is identity, like engine objects";
}

TEST(AudioService, StartsItselfOnTheNullDeviceAndFallsBack) {
    // Used before Init: a null device appears.
    const SourceHandle s = Audio::CreateSource();
    EXPECT_TRUE(Audio::IsValid(s));
    EXPECT_EQ(Audio::deviceName(), "null");
    Audio::Shutdown();
    EXPECT_FALSE(Audio::initialized());

    // Stands for a device that cannot be opened. Init must report the failure by returning false,
    // yet leave the service usable on the null device at 48000 Hz.
    struct Broken final : eng::AudioDevice {
        bool Open(const eng::AudioDeviceDesc&) override { return false; }
        void Start(eng::AudioRenderer*) override {}
        void Stop() override {}
        void Close() override {}
        int sampleRate() const override { return 0; }
        bool threaded() const override { return true; }
        std::string_view name() const override { return "broken"; }
    };
    EXPECT_FALSE(Audio::Init(std::make_unique<Broken>()));
    EXPECT_EQ(Audio::deviceName(), "null");
    EXPECT_EQ(Audio::sampleRate(), 48000);
    Audio::Shutdown();
}

TEST(AudioService, SdlDeviceMixesOnItsOwnThread) {
    // SDL's dummy driver: a real callback thread at real-time pace, but silent.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!Audio::Init(eng::CreateSdlAudioDevice(), {.sampleRate = 48000, .bufferFrames = 256})) {
        // A failed Init still leaves the service running on its fallback device, so it is shut
        // down before skipping.
        Audio::Shutdown();
        GTEST_SKIP() << "no SDL audio driver";
    }
    EXPECT_EQ(Audio::deviceName(), "sdl:dummy");
    // The length follows the rate the device actually runs at, so the clip lasts 100 ms even if
    // that is not the requested one.
    const AudioClip clip = Constant(0.1f, Audio::sampleRate() / 10); // 100 ms
    const SourceHandle s = Audio::CreateSource({.clip = clip});
    Audio::Play(s);
    // Meanwhile the main thread hammers the queue with other work.
    const SourceHandle noise = Audio::CreateSource({.clip = clip, .loop = true});
    // The flood runs while the callback thread is mixing, and its one-shots compete with the first
    // clip for voices. The first clip must neither be lost nor left playing for good.
    for (int i = 0; i < 20000; ++i) {
        Audio::Play(noise);
        Audio::PlayOneShot(noise, clip, 0.1f);
        if (i % 3 == 0) Audio::Stop(noise);
    }
    // The clip needs 100 ms, so three seconds leaves room for a slow machine, while a stalled
    // device fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (Audio::IsPlaying(s) && std::chrono::steady_clock::now() < deadline) {
        Audio::Update(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(Audio::IsPlaying(s)) << "the clip ran out in real time";
    Audio::StopAll();
    Audio::Update(0.0);
    EXPECT_EQ(Audio::ActiveVoiceCount(), 0);
    Audio::Shutdown();
}

// ---- synthesis -------------------------------------------------------------------------

namespace {

namespace sy = eng::synth;

// Average frequency over [t0, t1) seconds from rising zero crossings.
float ZeroCrossingHz(std::span<const float> s, int rate, float t0, float t1) {
    // The end is cut to the clip's length, but the result is still divided by the full t1 - t0, so
    // a window reaching past the end reads too low.
    const size_t a = static_cast<size_t>(t0 * static_cast<float>(rate)), b = std::min(s.size(), static_cast<size_t>(t1 * static_cast<float>(rate)));
    int crossings = 0;
    // Starts one past a because each test looks back one sample. Counts are whole numbers, so the
    // resolution is 1 / (t1 - t0): a 0.05 s window gives steps of 20 Hz, which is why short
    // windows get wide tolerances.
    for (size_t i = a + 1; i < b; ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
    return static_cast<float>(crossings) / (t1 - t0);
}

// Largest magnitude in [from, to), with the end cut to the clip. An empty range gives 0, so a zero
// result proves silence only when the range lies inside the clip.
float Peak(std::span<const float> s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

float Rms(std::span<const float> s) {
    // The squares are summed in double so that long clips do not lose small samples to rounding.
    // An empty span returns 0 instead of dividing by zero.
    double e = 0.0;
    for (float x : s) e += static_cast<double>(x) * x;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(e / static_cast<double>(s.size())));
}

} // namespace

TEST(Synth, ToneFollowsPitchSweepAndEnvelope) {
    const int rate = 48000;
    sy::ClipBuilder b(1.0f, rate);
    // The 0.5 s duration includes attack and decay, and the release follows it, so sound ends at
    // 0.7 s, or frame 33600. Half the attack is frame 2400, its top 4800, and the middle of the
    // release 28800. A 440 Hz cycle is about 109 frames, so each window below holds a full cycle.
    b.Add({.wave = sy::Wave::Sine, .frequency = 440.0f, .duration = 0.5f,
           .envelope = {.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f}, .volume = 1.0f});
    const AudioClip c = b.Build("tone");
    const auto s = c.data();
    EXPECT_NEAR(ZeroCrossingHz(s, rate, 0.1f, 0.5f), 440.0f, 5.0f);
    EXPECT_NEAR(Peak(s, 2300, 2500), 0.5f, 0.03f) << "half way up the attack";
    EXPECT_NEAR(Peak(s, 4700, 5000), 1.0f, 0.03f) << "the top of the attack";
    EXPECT_NEAR(Peak(s, 12000, 20000), 0.5f, 0.02f) << "sustain";
    EXPECT_NEAR(Peak(s, 28500, 29500), 0.25f, 0.03f) << "half way through the release";
    EXPECT_EQ(Peak(s, 33700), 0.0f) << "silent after the release";

    sy::ClipBuilder sweep(0.6f, rate);
    // The pitch rises 1200 Hz per second if linear, so the first 0.05 s runs from 200 to 260 Hz
    // and averages 230.
    sweep.Add({.wave = sy::Wave::Triangle, .frequency = 200.0f, .endFrequency = 800.0f, .duration = 0.5f, .volume = 1.0f});
    const auto w = sweep.Build("sweep");
    EXPECT_NEAR(ZeroCrossingHz(w.data(), rate, 0.0f, 0.05f), 230.0f, 30.0f);
    EXPECT_NEAR(ZeroCrossingHz(w.data(), rate, 0.45f, 0.5f), 760.0f, 60.0f);
}

TEST(Synth, WavesFiltersAndSequences) {
    const int rate = 48000;
    for (auto wave : {sy::Wave::Sine, sy::Wave::Square, sy::Wave::Triangle, sy::Wave::Saw}) {
        SCOPED_TRACE(static_cast<int>(wave));
        sy::ClipBuilder b(0.3f, rate);
        // An envelope with no attack, decay or release holds the level at 0.5 throughout, so the
        // peak measures the waveform alone.
        b.Add({.wave = wave, .frequency = 330.0f, .duration = 0.3f, .envelope = {.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f},
               .volume = 0.5f});
        const auto c = b.Build("w");
        EXPECT_NEAR(ZeroCrossingHz(c.data(), rate, 0.0f, 0.3f), 330.0f, 7.0f);
        EXPECT_LT(Peak(c.data()), 0.62f) << "band-limited edges overshoot only a little";
        EXPECT_GT(Peak(c.data()), 0.45f);
    }
    // The low-pass removes the fast wiggles of noise.
    sy::ClipBuilder raw(0.5f, rate, 7), soft(0.5f, rate, 7);
    const sy::Tone noise{.wave = sy::Wave::Noise, .duration = 0.5f, .volume = 0.5f};
    raw.Add(noise);
    soft.Add(noise).LowPass(400.0f);
    const auto r = raw.Build("raw"), f = soft.Build("soft");
    EXPECT_GT(ZeroCrossingHz(r.data(), rate, 0.05f, 0.45f), 8.0f * ZeroCrossingHz(f.data(), rate, 0.05f, 0.45f));
    // Silence would also satisfy the ratio test above, since it has no crossings; this shows that
    // filtered sound remains.
    EXPECT_GT(Rms(f.data()), 0.01f);

    // Notes land on their beats: at 120 BPM, beat 2 is at one second.
    sy::ClipBuilder seq(1.5f, rate);
    // Note 69 is 440 Hz and 81 is an octave higher. A quarter beat at 120 BPM lasts 0.125 s, and
    // with the release the first note ends near frame 6480, so the stretch from 8000 up to the
    // second note at 48000 must be silent.
    const sy::Note notes[] = {{0.0f, 0.25f, 69, 1.0f}, {2.0f, 0.25f, 81, 0.5f}};
    seq.AddSequence(notes, {.wave = sy::Wave::Sine, .envelope = {.attack = 0.001f, .decay = 0.0f, .sustain = 1.0f, .release = 0.01f}, .volume = 1.0f},
                    120.0f);
    const auto q = seq.Build("seq");
    EXPECT_NEAR(ZeroCrossingHz(q.data(), rate, 0.01f, 0.11f), 440.0f, 15.0f);
    EXPECT_EQ(Peak(q.data(), 8000, 47990), 0.0f);
    EXPECT_NEAR(ZeroCrossingHz(q.data(), rate, 1.01f, 1.11f), 880.0f, 15.0f);
    EXPECT_NEAR(Peak(q.data(), 48100, 50000), 0.5f, 0.02f) << "velocity scales the note";
    EXPECT_NEAR(sy::MidiToHz(60.0f), 261.63f, 0.01f);
}

TEST(Synth, WrapAndCrossfadeMakeSeamlessLoops) {
    const int rate = 48000;
    // A note overlapping the end of a wrapping buffer continues at its start.
    sy::ClipBuilder wrap(0.5f, rate, 1, true);
    // The tone runs from 0.4 s to 0.6 s in a 0.5 s buffer, so its last 0.1 s lands on frames 0 to
    // 4799. Silence must follow until it starts at frame 19200.
    wrap.Add({.wave = sy::Wave::Sine, .frequency = 500.0f, .duration = 0.2f, .envelope = {.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f},
              .volume = 1.0f},
             0.4f);
    const auto w = wrap.Build("wrap");
    EXPECT_GT(Peak(w.data(), 0, 4700), 0.9f);
    EXPECT_EQ(Peak(w.data(), 4900, 19000), 0.0f);

    sy::ClipBuilder x(1.1f, rate, 3);
    // The flat envelope matters: ends that faded to zero would meet smoothly even without a
    // crossfade. The crossfade uses up its own 0.1 s, which leaves 1.0 s of the 1.1 s.
    x.Add({.wave = sy::Wave::Noise, .duration = 1.1f, .envelope = {.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f}, .volume = 0.5f})
        .LowPass(800.0f)
        .LoopCrossfade(0.1f);
    EXPECT_NEAR(x.seconds(), 1.0f, 1e-4f);
    const auto c = x.Build("x");
    const auto s = c.data();
    double step = 0.0;
    // The average change between neighbouring samples is the yardstick for the seam, the jump from
    // the last sample back to the first.
    for (size_t i = 1; i < s.size(); ++i) step += std::fabs(s[i] - s[i - 1]);
    step /= static_cast<double>(s.size() - 1);
    EXPECT_LT(std::fabs(s.front() - s.back()), 4.0 * step) << "the seam is no bigger than an ordinary step";
}

TEST(Synth, ClipSetHasEveryNamedSoundWithinItsShape) {
    const sy::ClipSet set = sy::SynthesizeClipSet(48000);
    struct Expect {
        const char* name;
        float minSeconds, maxSeconds;
        bool loop;
    };
    const Expect expected[] = {
        {"button", 0.059f, 0.061f, false}, {"claim", 0.3f, 0.8f, false},  {"win", 0.5f, 1.5f, false},
        {"lose", 0.5f, 1.5f, false},       {"next", 0.3f, 1.0f, false},   {"done", 0.6f, 2.0f, false},
        {"cap_pop", 0.08f, 0.3f, false},   {"pour", 1.0f, 4.0f, true},    {"shake", 0.2f, 2.0f, true},
        {"freezer", 1.0f, 4.0f, true},     {"music", 30.0f, 60.0f, true},
    };
    // Matching counts combined with finding each distinct name below means the set holds no clip
    // that is missing from this table.
    ASSERT_EQ(set.All().size(), std::size(expected));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const AudioClip c = set.Find(e.name);
        ASSERT_TRUE(c);
        EXPECT_EQ(c.channels(), 1);
        EXPECT_EQ(c.frequency(), 48000);
        EXPECT_GE(c.length(), e.minSeconds);
        EXPECT_LE(c.length(), e.maxSeconds);
        const auto s = c.data();
        const float peak = Peak(s);
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 0.9f) << "headroom for the mix";
        EXPECT_GT(Rms(s), 0.02f) << "not silent";
        if (e.loop) {
            double step = 0.0;
            for (size_t i = 1; i < s.size(); ++i) step += std::fabs(s[i] - s[i - 1]);
            step /= static_cast<double>(s.size() - 1);
            // The small constant keeps the limit meaningful for clips whose samples change very
            // little.
            EXPECT_LT(std::fabs(s.front() - s.back()), 4.0 * step + 1e-4) << "no click at the loop point";
        } else {
            EXPECT_LT(std::fabs(s.front()), 0.05f) << "starts without a click";
            EXPECT_LT(std::fabs(s.back()), 0.01f) << "ends without a click";
        }
    }
    EXPECT_FALSE(set.Find("nope"));

    // Melodic shapes: win climbs, lose falls, the cap pop drops.
    const auto win = set.win.data(), lose = set.lose.data(), pop = set.capPop.data();
    // The three windows sit on successive parts of the clip, and their frequencies must rise from
    // one to the next.
    const float w1 = ZeroCrossingHz(win, 48000, 0.02f, 0.14f), w2 = ZeroCrossingHz(win, 48000, 0.21f, 0.33f),
                w3 = ZeroCrossingHz(win, 48000, 0.40f, 0.70f);
    EXPECT_LT(w1, w2);
    EXPECT_LT(w2, w3);
    EXPECT_GT(ZeroCrossingHz(lose, 48000, 0.02f, 0.2f), 1.15f * ZeroCrossingHz(lose, 48000, 0.35f, 0.65f));
    // A 20 ms window resolves just 50 Hz per crossing, so the drop is tested by a wide ratio
    // instead of exact pitches.
    EXPECT_GT(ZeroCrossingHz(pop, 48000, 0.015f, 0.035f), 1.5f * ZeroCrossingHz(pop, 48000, 0.05f, 0.075f));
}

TEST(Synth, ClipsAreDeterministic) {
    const auto a = sy::SynthesizeClipSet(48000).All();
    const auto b = sy::SynthesizeClipSet(48000).All();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].name());
        // The comparison below reads as many samples from b as a has, so equal lengths must be
        // established first.
        ASSERT_EQ(a[i].samples(), b[i].samples());
        EXPECT_TRUE(std::equal(a[i].data().begin(), a[i].data().end(), b[i].data().begin()));
    }
    // The seed is what varies noise.
    sy::ClipBuilder x(0.1f, 48000, 1), y(0.1f, 48000, 2);
    const sy::Tone n{.wave = sy::Wave::Noise, .duration = 0.1f};
    x.Add(n);
    y.Add(n);
    // Both builders get the same tone and differ in seed alone, so one differing sample is enough.
    EXPECT_NE(x.samples()[100], y.samples()[100]);
    // Other output rates give the same durations.
    const auto slow = sy::SynthesizeClipSet(24000);
    // Half the rate means half the frames, so the lengths are compared in seconds, with 1 ms
    // allowed for rounding to whole frames.
    EXPECT_NEAR(slow.music.length(), sy::SynthesizeClipSet(48000).music.length(), 1e-3f);
}
