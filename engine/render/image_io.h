// Image files: PNG encoding and writing (stb_image_write), decoding of PNG/JPEG/BMP/TGA
// (stb_image). Images are RGBA8 with row 0 at the bottom; files are written top row first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace eng {

struct ImageResult {
    Image image;
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

// PNG bytes of the image; empty for an empty image.
std::vector<uint8_t> EncodePng(const Image& image);
// Writes the PNG; false (and error set) when the image is empty or the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);
// Decodes any format stb_image knows into RGBA8; a clear error for undecodable data.
ImageResult DecodeImage(std::span<const uint8_t> bytes);
ImageResult LoadImageFile(const std::string& path);

} // namespace eng
