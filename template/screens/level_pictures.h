// Pictures of won levels in the data directory, "Glacimel_{0}.png" by 0-based level
// index: the writer (off the frame path) and the gallery's safe reading.
//
// Index
//   PictureFileName      "Glacimel_<index>.png"
//   ListPictureIndices   the indices below a count present in a folder (one listing)
//   PngSize              width and height from a PNG's header, checked before any decoding
//   DecodePicture        a PNG of at most 4096 × 4096 to RGBA8; a clear error otherwise
//   ReadPicture          a file, size-capped, through DecodePicture
//   PictureWriter        encodes and writes pictures on its own thread; failures are logged
//
// Files in the data directory are outside input: nothing here trusts a header, a length
// or a name it has not checked.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image_io.h"

namespace Tessary::HyperCasual::Template {

inline constexpr int kMaxPictureSide = 4096;
// Far above any honest picture of kMaxPictureSide; a bigger file is not read at all.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 64u << 20;
// Below this much free space on the disk no picture is written: progress comes first.
inline constexpr std::uintmax_t kMinFreeBytes = 8u << 20;

std::string PictureFileName(int index);

// The indices i with 0 <= i < count whose "Glacimel_<i>.png" is a file in folder, in
// ascending order. One listing of the folder, whatever count is; a missing folder gives
// none. Names with signs, leading zeros or other text are not pictures of ours.
std::vector<int> ListPictureIndices(const std::filesystem::path& folder, int count);

struct PngDimensions {
    uint32_t width = 0;
    uint32_t height = 0;
};
// The size in a PNG's IHDR chunk; nothing when the bytes do not start like a PNG.
std::optional<PngDimensions> PngSize(std::span<const uint8_t> bytes);

// Decodes PNG bytes. Not a PNG, a side of 0 or above kMaxPictureSide, or damaged data:
// an error, and nothing was allocated for the pixels of a picture refused by its header.
eng::ImageResult DecodePicture(std::span<const uint8_t> bytes);
// Reads and decodes a file: unreadable, over kMaxPictureFileBytes or undecodable gives
// an error naming the file.
eng::ImageResult ReadPicture(const std::filesystem::path& path);

// One background thread that encodes and writes pictures, so a win never waits for PNG
// encoding or the disk. A file appears whole or not at all (written beside, then renamed).
class PictureWriter {
public:
    // Queues a picture for folder/PictureFileName(index), halved in size when its sides
    // allow (the gallery shows small tiles). Failures are logged from the writer thread.
    static void Write(const std::filesystem::path& folder, int index, eng::Image image);
    // Waits until every queued picture is written (tests; the end of the run).
    static void Flush();

    ~PictureWriter();

private:
    struct Job {
        std::filesystem::path path;
        eng::Image image;
    };
    static PictureWriter& Instance();
    static void WriteJob(const Job& job);
    void Run();
    void WriteNextBetweenFrames();
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
    int roundTask_ = 0; // the between-frames writer of single-threaded builds
};

} // namespace Tessary::HyperCasual::Template
