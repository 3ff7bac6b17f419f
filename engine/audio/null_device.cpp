// Headless output: mixes on demand so playback follows the virtual clock.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"

namespace eng {

bool NullAudioDevice::Open(const AudioDeviceDesc& desc) {
    sampleRate_ = std::clamp(desc.sampleRate, 8000, 192000);
    blockFrames_ = std::clamp(desc.bufferFrames, 64, 8192);
    block_.assign(2 * static_cast<size_t>(blockFrames_), 0.0f);
    pending_ = 0.0;
    return true;
}

void NullAudioDevice::Pump(double seconds) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative times.
    if (!(seconds > 0.0)) return;
    pending_ += seconds * sampleRate_;
    const double whole = std::floor(pending_);
    // Keeps the fraction for the next call. At 44100 Hz a pump of 0.001 s is 44.1 frames: 44 are
    // rendered and 0.1 is carried, so short pumps do not drift behind the clock.
    pending_ -= whole;
    uint64_t frames = static_cast<uint64_t>(whole);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<uint64_t>(frames, static_cast<uint64_t>(blockFrames_)));
        RenderFrames(n);
        frames -= static_cast<uint64_t>(n);
    }
}

void NullAudioDevice::RenderFrames(int frames) {
    while (frames > 0) {
        const int n = std::min(frames, blockFrames_);
        // Covers a call made before Open, when the block is still empty.
        if (block_.size() < 2 * static_cast<size_t>(blockFrames_)) block_.assign(2 * static_cast<size_t>(blockFrames_), 0.0f);
        if (renderer_)
            renderer_->Render(block_.data(), n);
        else
            std::fill(block_.begin(), block_.begin() + 2 * n, 0.0f);
        // Counts floats, two per frame. With a limit of 100 frames and blocks of 64, the second
        // block has room for only 72 of its 128 floats.
        if (capture_.size() < captureLimit_ * 2) {
            const size_t room = captureLimit_ * 2 - capture_.size();
            capture_.insert(capture_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(std::min(room, 2 * static_cast<size_t>(n))));
        }
        framesRendered_ += static_cast<uint64_t>(n);
        frames -= n;
    }
}

void NullAudioDevice::SetCapture(size_t maxFrames) {
    capture_.clear();
    captureLimit_ = maxFrames;
    // Reserves the whole limit now, so capturing does not reallocate while rendering.
    capture_.reserve(maxFrames * 2);
}

} // namespace eng
