// PNG encoding and image decoding through stb.
#include "engine/render/image_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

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
    // POSIX calls, not a stream: the message must carry the system's reason (no such
    // directory, a directory, the disk full...).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const int writeErr = done < bytes.size() ? (errno ? errno : EIO) : 0;
    if (::close(fd) != 0 || writeErr != 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(writeErr ? writeErr : errno);
        ::unlink(path.c_str()); // half a picture is no picture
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
