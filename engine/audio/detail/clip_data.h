// Internal: the immutable sample store behind AudioClip.
#pragma once

#include <string>
#include <vector>

namespace eng::detail {

struct ClipData {
    std::string name;
    std::vector<float> samples;   // interleaved
    int channels = 1;
    int sampleRate = 48000;
    size_t frames = 0;
};

} // namespace eng::detail
