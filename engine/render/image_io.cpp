// PNG encoding and image decoding through stb.
#include "engine/render/image_io.h"

#include <cstring>
#include <fstream>

// Static: stb's symbols stay private to this file, so other modules may use stb too.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace eng {

namespace {
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
    std::vector<uint8_t> out;
    if (image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return out;
    int stride = image.width * 4;
    // Files store the top row first; our rows run bottom-up, so hand stb the last row
    // and a negative stride.
    const uint8_t* last = image.pixels.data() + static_cast<size_t>(image.height - 1) * static_cast<size_t>(stride);
    stbi_write_png_to_func(Append, &out, image.width, image.height, 4, last, -stride);
    return out;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    std::vector<uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) {
        if (error) *error = "empty image";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

ImageResult DecodeImage(std::span<const uint8_t> bytes) {
    ImageResult r;
    if (bytes.empty()) {
        r.error = "no image data";
        return r;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        r.error = "image data too large";
        return r;
    }
    int w = 0, h = 0, channels = 0;
    // Rows bottom-up like the rest of the renderer. The flag is per thread in stb.
    stbi_set_flip_vertically_on_load_thread(1);
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!px) {
        const char* why = stbi_failure_reason();
        r.error = std::string("cannot decode image: ") + (why ? why : "unknown format");
        return r;
    }
    r.image.width = w;
    r.image.height = h;
    r.image.pixels.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(px);
    return r;
}

ImageResult LoadImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ImageResult r;
        r.error = "cannot read " + path;
        return r;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageResult r = DecodeImage(bytes);
    if (!r.ok()) r.error = path + ": " + r.error;
    return r;
}

} // namespace eng
