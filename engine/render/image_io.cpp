// PNG encoding and image decoding through stb.
#include "engine/render/image_io.h"

#include <algorithm>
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

// ---- Pictures of one colour (a capture of nothing drawn, a flat fill)
// stb's deflate spends ~10 ms on such a picture of 270x480, searching its hash chains
// through runs of one byte. Filtered (Sub, then Up), the picture is its first pixel and
// zeros, which a fixed-Huffman block writes as 258-byte repeats of the byte before.

bool OneColour(const Image& image) {
    const size_t stride = static_cast<size_t>(image.width) * 4;
    const uint8_t* first = image.pixels.data();
    for (size_t x = 4; x < stride; x += 4)
        if (std::memcmp(first, first + x, 4) != 0) return false;
    for (int y = 1; y < image.height; ++y)
        if (std::memcmp(first, first + static_cast<size_t>(y) * stride, stride) != 0) return false;
    return true;
}

// Deflate's bit order: values least significant bit first, Huffman codes most significant first.
struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t acc = 0;
    int count = 0;
    void Bits(uint32_t value, int n) {
        acc |= value << count;
        count += n;
        for (; count >= 8; count -= 8, acc >>= 8) out.push_back(static_cast<uint8_t>(acc & 0xffu));
    }
    void Code(uint32_t code, int n) {
        uint32_t reversed = 0;
        for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1u) << (n - 1 - i);
        Bits(reversed, n);
    }
    void Flush() {
        if (count > 0) out.push_back(static_cast<uint8_t>(acc & 0xffu));
        acc = 0;
        count = 0;
    }
};

void Literal(BitWriter& w, uint8_t b) {
    if (b < 144) w.Code(0x30u + b, 8);
    else w.Code(0x190u + (b - 144u), 9);
}

// A copy of the byte before, `length` (3..258) times: distance code 0.
void RepeatPrevious(BitWriter& w, int length) {
    static constexpr int kBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int i = 28;
    while (kBase[i] > length) --i;
    const uint32_t code = 257u + static_cast<uint32_t>(i);
    if (code < 280) w.Code(code - 256u, 7);
    else w.Code(0xc0u + (code - 280u), 8);
    if (kExtra[i] > 0) w.Bits(static_cast<uint32_t>(length - kBase[i]), kExtra[i]);
    w.Code(0, 5);
}

// zlib stream of `data` in one fixed-Huffman block: literals, and runs of zeros as repeats.
std::vector<uint8_t> DeflateZeroRuns(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out = {0x78, 0x01};
    BitWriter w{out};
    w.Bits(1, 1); // the last block
    w.Bits(1, 2); // fixed codes
    for (size_t i = 0; i < data.size();) {
        Literal(w, data[i]);
        if (data[i++] != 0) continue;
        size_t run = 0;
        while (i + run < data.size() && data[i + run] == 0) ++run;
        i += run;
        for (; run >= 3; run -= std::min<size_t>(run, 258)) RepeatPrevious(w, static_cast<int>(std::min<size_t>(run, 258)));
        for (; run > 0; --run) Literal(w, 0);
    }
    w.Code(0, 7); // end of block
    w.Flush();
    // Adler-32, reduced every 5,552 bytes (the most that cannot overflow 32 bits).
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < data.size();) {
        const size_t end = std::min(data.size(), i + 5552);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521u;
        b %= 65521u;
    }
    const uint32_t adler = (b << 16) | a;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>((adler >> shift) & 0xffu));
    return out;
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    const auto n = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>((n >> shift) & 0xffu));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = stbiw__crc32(png.data() + start, static_cast<int>(png.size() - start));
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>((crc >> shift) & 0xffu));
}

std::vector<uint8_t> EncodeOneColour(const Image& image) {
    const size_t stride = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> filtered((stride + 1) * static_cast<size_t>(image.height), 0);
    filtered[0] = 1; // Sub: the first pixel, then differences of zero
    std::memcpy(&filtered[1], image.pixels.data(), 4);
    for (int y = 1; y < image.height; ++y) filtered[static_cast<size_t>(y) * (stride + 1)] = 2; // Up: all zero
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t side : {static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height)})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>((side >> shift) & 0xffu));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", DeflateZeroRuns(filtered));
    Chunk(png, "IEND", {});
    return png;
}
} // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
    std::vector<uint8_t> out;
    if (image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return out;
    if (OneColour(image)) return EncodeOneColour(image);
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
