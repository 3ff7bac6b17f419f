// AudioClip: validated, immutable sample data shared by value.
#include <cmath>
#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/audio/detail/clip_data.h"
#include "engine/core/debug.h"

namespace eng {

// Copies the span into a vector and hands it to the overload below, so the checks live in one
// place.
AudioClip AudioClip::Create(std::string name, std::span<const float> interleaved, int channels, int sampleRate) {
    return Create(std::move(name), std::vector<float>(interleaved.begin(), interleaved.end()), channels, sampleRate);
}

AudioClip AudioClip::Create(std::string name, std::vector<float>&& interleaved, int channels, int sampleRate) {
    AudioClip clip;
    if (channels < 1 || channels > 2 || sampleRate < 8000 || sampleRate > 192000) {
        Debug::LogError(fmt::format("AudioClip::Create: clip \"{}\" has {} channels at {} Hz; expected 1 or 2 channels "
                                    "at 8000..192000 Hz",
                                    name, channels, sampleRate));
        return clip;
    }
    auto data = std::make_shared<detail::ClipData>();
    data->name = std::move(name);
    data->samples = std::move(interleaved);
    data->channels = channels;
    data->sampleRate = sampleRate;
    // A stereo buffer of 7 floats is cut to 6, which makes 3 frames. The mixer reads both channels
    // of a frame by index, so half a frame at the end would take it past the buffer.
    data->samples.resize(data->samples.size() - data->samples.size() % static_cast<size_t>(channels));
    // One NaN would poison every sum it reaches in the mixer.
    for (float& s : data->samples)
        if (!std::isfinite(s)) s = 0.0f;
    // May be 0: an empty buffer still gives a non-null clip, which the mixer ends as soon as it is
    // played.
    data->frames = data->samples.size() / static_cast<size_t>(channels);
    clip.data_ = std::move(data);
    return clip;
}

const std::string& AudioClip::name() const {
    // A static string, because the function returns a reference that must outlive the call.
    static const std::string kEmpty;
    return data_ ? data_->name : kEmpty;
}
int AudioClip::channels() const { return data_ ? data_->channels : 0; }
int AudioClip::frequency() const { return data_ ? data_->sampleRate : 0; }
size_t AudioClip::samples() const { return data_ ? data_->frames : 0; }
float AudioClip::length() const {
    // Divides in double, since a float cannot hold every frame count above 2^24. 24000 frames at
    // 48000 Hz give 0.5 s.
    return data_ ? static_cast<float>(static_cast<double>(data_->frames) / data_->sampleRate) : 0.0f;
}
std::span<const float> AudioClip::data() const {
    return data_ ? std::span<const float>(data_->samples) : std::span<const float>();
}

} // namespace eng
