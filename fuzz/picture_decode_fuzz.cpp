// The gallery's picture decoding over arbitrary file contents: it never crashes, never
// reads out of bounds, and whatever it accepts has the size its header promised, within
// the gallery's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "template/screens/level_pictures.h"

using namespace Tessary::HyperCasual::Template;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const eng::ImageResult r = DecodePicture(bytes);
    if (!r.ok()) return 0;
    const auto header = PngSize(bytes);
    if (!header || r.image.width <= 0 || r.image.height <= 0 || r.image.width > kMaxPictureSide || r.image.height > kMaxPictureSide ||
        static_cast<uint32_t>(r.image.width) != header->width || static_cast<uint32_t>(r.image.height) != header->height ||
        r.image.pixels.size() != static_cast<size_t>(r.image.width) * static_cast<size_t>(r.image.height) * 4)
        std::abort();
    return 0;
}
