// Audio: clips, sources with typed handles, one-shots, the mixer and output devices.
//
// Index
//   AudioClip                 immutable float PCM (mono or stereo), shared by value; Create from samples
//   SourceHandle, VoiceHandle typed handles; they read as invalid once destroyed / finished
//   SourceDesc                creation descriptor of a source (clip, volume, pitch, loop, mute)
//   AudioRenderer             what a device pulls interleaved stereo float frames from
//   AudioDeviceDesc, AudioDevice  output device interface; the SDL one lives in engine/platform/sdl
//   NullAudioDevice           headless output: mixes on Pump(seconds), so playback advances with time
//   Audio                     the service: Init/Shutdown/Update, sources, one-shots, master volume
//
// Threading: every Audio function is for the main thread only. The mixer runs on the
// device's thread (SDL) or inside Update (null device); it takes commands through a
// lock-free queue, never allocates, and never frees a clip: clips are released on the
// main thread once the mixer has acknowledged it no longer reads them.
//
// Playback contract (a component-based engine's audio source):
//   Play      (re)starts the source's clip from the start (or from SetTime's position)
//             and resumes its paused one-shots.
//   Pause     holds the clip and the source's one-shots where they are; UnPause resumes.
//   Stop      ends the clip and every one-shot of the source; time returns to 0.
//   IsPlaying true while the source's own clip is audible or muted-but-running; false when
//             stopped, paused, finished (non-looping clip reached its end) or clipless.
//   PlayOneShot  plays a clip once on a fresh voice, overlapping whatever plays; it follows
//             the source's volume, mute and pitch (scaled by volumeScale), and Stop/Pause.
// Call Audio::Update once per frame: it drives the null device and reclaims voices.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace detail {
struct ClipData;
}

// Float PCM, interleaved when stereo. Cheap to copy (shared, immutable); a
// default-constructed clip is "no clip" and tests false.
class AudioClip {
public:
    AudioClip() = default;

    // Copies `interleaved` (frames * channels floats). channels must be 1 or 2 and the rate
    // 8000..192000 Hz, else the result is a null clip (logged). Non-finite samples become 0;
    // a trailing partial frame is dropped.
    static AudioClip Create(std::string name, std::span<const float> interleaved, int channels, int sampleRate);
    // Same, taking ownership of the buffer without a copy.
    static AudioClip Create(std::string name, std::vector<float>&& interleaved, int channels, int sampleRate);

    explicit operator bool() const { return data_ != nullptr; }
    const std::string& name() const;           // "" for a null clip
    int channels() const;                      // 1 or 2; 0 for a null clip
    int frequency() const;                     // sample rate, Hz
    size_t samples() const;                    // frames (samples per channel)
    float length() const;                      // seconds
    std::span<const float> data() const;       // interleaved samples
    bool operator==(const AudioClip& o) const { return data_ == o.data_; }

    const detail::ClipData* raw() const { return data_.get(); } // for the mixer

private:
    std::shared_ptr<const detail::ClipData> data_;
};

// A source: what an AudioSource component wraps. index + generation; 0 is never valid.
struct SourceHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const SourceHandle&) const = default;
};

// One playing one-shot. Stays valid only while the voice plays.
struct VoiceHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const VoiceHandle&) const = default;
};

struct SourceDesc {
    AudioClip clip;
    float volume = 1.0f;    // 0..1
    float pitch = 1.0f;     // playback rate, 0.05..4
    bool loop = false;
    bool mute = false;      // muted sources keep playing (time advances) silently
};

// Fills `frames` interleaved stereo float frames. Called on the device's thread; must
// not block or allocate.
class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    virtual void Render(float* interleavedStereo, int frames) = 0;
};

struct AudioDeviceDesc {
    int sampleRate = 48000;     // requested; the device may choose another (see sampleRate())
    int bufferFrames = 512;     // frames per callback (~10.7 ms at 48 kHz)
};

// An output device. Order: Open -> Start(renderer) -> ... -> Stop -> Close.
// Stop returns only when no Render call is running and none will start.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual bool Open(const AudioDeviceDesc& desc) = 0;    // false: unavailable (caller falls back)
    virtual void Start(AudioRenderer* renderer) = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual int sampleRate() const = 0;                    // valid after a successful Open
    virtual bool threaded() const = 0;                     // Render runs on another thread
    virtual std::string_view name() const = 0;
    // Advance a non-threaded device by `seconds` of output; a threaded one ignores it.
    virtual void Pump(double /*seconds*/) {}
};

// Headless output: nothing is heard, but Pump(seconds) mixes exactly that much audio,
// so clips finish, loops wrap and positions advance with the (virtual) clock.
class NullAudioDevice final : public AudioDevice {
public:
    bool Open(const AudioDeviceDesc& desc) override;
    void Start(AudioRenderer* renderer) override { renderer_ = renderer; }
    void Stop() override { renderer_ = nullptr; }
    void Close() override {}
    int sampleRate() const override { return sampleRate_; }
    bool threaded() const override { return false; }
    std::string_view name() const override { return "null"; }
    void Pump(double seconds) override;

    // Renders exactly `frames` frames (tests, benchmarks).
    void RenderFrames(int frames);
    // Keeps up to `maxFrames` of future output for inspection (0 turns capture off).
    void SetCapture(size_t maxFrames);
    const std::vector<float>& captured() const { return capture_; }  // interleaved stereo
    uint64_t framesRendered() const { return framesRendered_; }

private:
    AudioRenderer* renderer_ = nullptr;
    int sampleRate_ = 48000;
    int blockFrames_ = 512;
    double pending_ = 0.0;              // fractional frames carried between pumps
    std::vector<float> block_;
    std::vector<float> capture_;
    size_t captureLimit_ = 0;
    uint64_t framesRendered_ = 0;
};

// The audio service. Used before Init, it starts itself on a NullAudioDevice.
class Audio {
public:
    static constexpr int kMaxVoices = 64;     // simultaneous clips; the oldest one-shot is stolen beyond
    static constexpr int kMaxSources = 256;

    // Opens `device` (null: the null device) and starts mixing. If the device fails to
    // open, falls back to the null device and returns false. Calling Init again first
    // shuts the running service down.
    static bool Init(std::unique_ptr<AudioDevice> device = nullptr, const AudioDeviceDesc& desc = {});
    // Stops the device, ends every voice and invalidates every handle.
    static void Shutdown();
    static bool initialized();
    // Once per frame: advances a non-threaded device by `unscaledDeltaSeconds` (clamped to
    // 0..60 s), reclaims finished voices and releases clips the mixer has let go of.
    static void Update(double unscaledDeltaSeconds);

    static std::string_view deviceName();
    static int sampleRate();
    static AudioDevice* device();           // for tests and backends; owned by the service

    // Sources. Functions taking an invalid handle do nothing and return defaults.
    static SourceHandle CreateSource(const SourceDesc& desc = {});
    static void DestroySource(SourceHandle source);     // stops its voices
    static bool IsValid(SourceHandle source);

    static void SetClip(SourceHandle source, const AudioClip& clip);  // a different clip stops the current one
    static AudioClip GetClip(SourceHandle source);
    static void SetVolume(SourceHandle source, float volume);         // clamped to 0..1
    static float GetVolume(SourceHandle source);
    static void SetPitch(SourceHandle source, float pitch);           // clamped to 0.05..4
    static float GetPitch(SourceHandle source);
    static void SetLoop(SourceHandle source, bool loop);              // applies to the running clip too
    static bool GetLoop(SourceHandle source);
    static void SetMute(SourceHandle source, bool mute);
    static bool GetMute(SourceHandle source);

    static void Play(SourceHandle source);
    static void Pause(SourceHandle source);
    static void UnPause(SourceHandle source);
    static void Stop(SourceHandle source);
    static bool IsPlaying(SourceHandle source);
    static bool IsPaused(SourceHandle source);
    // Playback position of the source's clip, seconds. Setting it while stopped sets where
    // the next Play starts.
    static float GetTime(SourceHandle source);
    static void SetTime(SourceHandle source, float seconds);

    // One-shots. An invalid source (or PlayClip) plays at full source volume.
    static VoiceHandle PlayOneShot(SourceHandle source, const AudioClip& clip, float volumeScale = 1.0f);
    static VoiceHandle PlayClip(const AudioClip& clip, float volume = 1.0f);
    static bool IsPlaying(VoiceHandle voice);
    static void Stop(VoiceHandle voice);

    // Listener-wide: master volume (0..1) and a pause that freezes all playback.
    static void SetMasterVolume(float volume);
    static float GetMasterVolume();
    static void SetPaused(bool paused);
    static bool GetPaused();
    static void StopAll();

    // Voices currently allocated (playing or paused), as the main thread sees them.
    static int ActiveVoiceCount();
};

} // namespace eng
