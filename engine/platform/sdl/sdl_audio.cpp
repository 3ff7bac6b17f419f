// SDL2 audio device: the mixer renders straight into SDL's float buffer.
#include "engine/platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstring>
#include <fmt/format.h>

#include "engine/core/debug.h"

namespace eng {

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open(const AudioDeviceDesc& desc) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::LogWarning(fmt::format("SdlAudioDevice: no audio subsystem: {}", SDL_GetError()));
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = desc.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // SDL wants a power of two here.
    int frames = 64;
    while (frames < desc.bufferFrames && frames < 8192) frames *= 2;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Format and channels stay ours (SDL converts if the hardware differs); the rate may
    // follow the hardware, and the mixer resamples to it.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        Debug::LogWarning(fmt::format("SdlAudioDevice: cannot open an output: {}", SDL_GetError()));
        Close();
        return false;
    }
    sampleRate_ = have.freq;
    bufferFrames_ = have.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    name_ = fmt::format("sdl:{}", driver ? driver : "?");
    Debug::Log(fmt::format("Audio: {} at {} Hz, {} frames per callback", name_, sampleRate_, bufferFrames_));
    return true;
}

void SdlAudioDevice::Start(AudioRenderer* renderer) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    renderer_ = renderer;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::Stop() {
    if (device_ == 0) return;
    // The lock waits for a running callback to finish; later callbacks see no renderer.
    SDL_LockAudioDevice(device_);
    renderer_ = nullptr;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 1);
}

void SdlAudioDevice::Close() {
    if (device_ != 0) {
        Stop();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudioDevice::Callback(void* user, unsigned char* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    const int frames = len / static_cast<int>(2 * sizeof(float));
    if (self->renderer_ && frames > 0)
        self->renderer_->Render(reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<size_t>(len));
}

std::unique_ptr<AudioDevice> CreateSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

} // namespace eng
