// SDL2 audio output for the engine's mixer (windowed play). Headless runs use
// NullAudioDevice instead; when no sound device can be opened, Audio::Init falls back to it.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace eng {

// Float32 stereo through SDL's callback thread. The callback only calls the renderer;
// Stop locks the device, so after it returns the renderer is never called again.
// Open initialises SDL's audio subsystem and Close quits it (SDL counts these), so it
// works with or without the video side; close it before SDL_Quit.
// SDL_AUDIODRIVER=dummy gives a silent, real-time threaded device (tests).
class SdlAudioDevice final : public AudioDevice {
public:
    ~SdlAudioDevice() override;
    bool Open(const AudioDeviceDesc& desc) override;
    void Start(AudioRenderer* renderer) override;
    void Stop() override;
    void Close() override;
    int sampleRate() const override { return sampleRate_; }
#if defined(__EMSCRIPTEN__)
    bool threaded() const override { return false; } // the browser calls back on the main thread
#else
    bool threaded() const override { return true; }
#endif
    std::string_view name() const override { return name_; }

    int bufferFrames() const { return bufferFrames_; }  // as granted by the driver

private:
    static void Callback(void* user, unsigned char* stream, int len);

    uint32_t device_ = 0;
    bool subsystem_ = false;
    int sampleRate_ = 48000;
    int bufferFrames_ = 0;
    AudioRenderer* renderer_ = nullptr;  // read on the callback thread under SDL's device lock
    std::string name_ = "sdl";
};

// Convenience for backends: a new SDL device (not opened yet).
std::unique_ptr<AudioDevice> CreateSdlAudioDevice();

} // namespace eng
