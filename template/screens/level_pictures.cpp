/*
 * Writes pictures of levels as PNG files and reads them back. On the way out, Write queues a job,
 * and Run on the writer thread, or WriteNextBetweenFrames in a build without threads, hands it to
 * WriteJob. On the way in, ReadPicture caps the file size and DecodePicture checks header and
 * chunks before the engine's decoder runs. With threads, the queue and the flags busy_ and stop_
 * change under mutex_. IndexOf undoes PictureFileName, so a listing accepts the names the writer
 * makes.
 */
#include "template/screens/level_pictures.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/between_frames.h"
#include "engine/core/debug.h"

namespace Tessary::HyperCasual::Template {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::string_view kPrefix = "Glacimel_";
constexpr std::string_view kSuffix = ".png";

// PNG stores integers with the highest byte first. Each byte is widened before its shift, because
// p[0] << 24 on a plain int would overflow from 0x80 up. The caller must have four bytes at p.
uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The index in an exact "Glacimel_<digits>.png"; -1 for any other name.
int IndexOf(std::string_view name) {
    // Requires at least one character between prefix and suffix: 9 + 4 = 13 characters are
    // refused, 14 pass. This also keeps the lengths below from wrapping under zero.
    if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix)
        return -1;
    const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Otherwise "Glacimel_07.png" and "Glacimel_7.png" would both give 7 and the listing would
    // hold it twice.
    if (digits.size() > 1 && digits[0] == '0') return -1; // the writer never pads
    int value = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // "12a" stops early and fails on end; a number too large for int fails on ec. "-5" does parse,
    // and the caller drops it as below 0.
    if (ec != std::errc() || end != digits.data() + digits.size()) return -1;
    return value;
}

// Halves a picture by averaging 2 × 2 blocks (odd last rows and columns are dropped).
eng::Image Halved(const eng::Image& in) {
    // A picture with a side under 64 keeps its size, so halving never leaves a side below 32.
    if (in.width < 64 || in.height < 64) return in;
    eng::Image out;
    out.width = in.width / 2;
    out.height = in.height / 2;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    const size_t stride = static_cast<size_t>(in.width) * 4;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // a is the top left pixel of the block and b the one below it. With a width of 65 the
            // output is 32 wide, so the last column read is 63.
            const uint8_t* a = &in.pixels[static_cast<size_t>(y * 2) * stride + static_cast<size_t>(x * 2) * 4];
            const uint8_t* b = a + stride;
            uint8_t* o = &out.pixels[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4];
            // Adding 2 rounds to nearest: 1, 1, 1, 0 gives 5 / 4 = 1, where plain division would
            // give 0. The sum is an int, so four bytes cannot overflow it.
            for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>((a[k] + a[k + 4] + b[k] + b[k + 4] + 2) / 4);
        }
    return out;
}

// Walks the chunks after the signature: each must fit in the data, and IEND must come.
// An empty IDAT is refused too: stb copies its zero bytes from a null buffer.
std::string ChunkProblem(std::span<const uint8_t> bytes) {
    // Skips the 8 signature bytes. Each chunk then takes 12 bytes besides its data: length, type
    // and checksum.
    size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        const uint32_t length = BigEndian32(bytes.data() + pos);
        const uint8_t* type = bytes.data() + pos + 4;
        // The loop condition guarantees that this subtraction cannot wrap. Adding length to pos
        // instead could wrap where size_t has 32 bits.
        if (length > bytes.size() - pos - 12) return "a chunk runs past the end of the data";
        if (std::memcmp(type, "IDAT", 4) == 0 && length == 0) return "an empty IDAT chunk";
        if (std::memcmp(type, "IEND", 4) == 0) return "";
        pos += 12 + static_cast<size_t>(length);
    }
    return "the data ends before IEND";
}

} // namespace

std::string PictureFileName(int index) { return std::string(kPrefix) + std::to_string(index) + std::string(kSuffix); }

std::vector<int> ListPictureIndices(const fs::path& folder, int count) {
    std::vector<int> found;
    if (count <= 0) return found;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return found;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        // A listing that fails midway still returns the indices found so far.
        if (ec) break;
        // The name is tested first, so the file type is asked only for names in range.
        const int index = IndexOf(it->path().filename().string());
        if (index < 0 || index >= count) continue;
        std::error_code typeError;
        if (it->is_regular_file(typeError)) found.push_back(index);
    }
    // The order of a directory listing is unspecified.
    std::sort(found.begin(), found.end());
    return found;
}

// The 24 bytes reach to the end of the height: 8 of signature, then 4 each for length, type, width
// and height. Width therefore starts at 16 and height at 20.
std::optional<PngDimensions> PngSize(std::span<const uint8_t> bytes) {
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) return std::nullopt;
    if (BigEndian32(bytes.data() + 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    return PngDimensions{BigEndian32(bytes.data() + 16), BigEndian32(bytes.data() + 20)};
}

eng::ImageResult DecodePicture(std::span<const uint8_t> bytes) {
    eng::ImageResult r;
    const std::optional<PngDimensions> size = PngSize(bytes);
    if (!size) {
        r.error = "not a PNG picture";
        return r;
    }
    // The sides are still unsigned here, so a width of 0x80000000 is refused as too large instead
    // of turning negative in an int.
    if (size->width == 0 || size->height == 0 || size->width > kMaxPictureSide || size->height > kMaxPictureSide) {
        r.error = "picture of " + std::to_string(size->width) + " x " + std::to_string(size->height) + " is outside 1.." +
                  std::to_string(kMaxPictureSide);
        return r;
    }
    if (std::string problem = ChunkProblem(bytes); !problem.empty()) {
        r.error = "damaged picture: " + problem;
        return r;
    }
    r = eng::DecodeImage(bytes);
    // The decoder reads the same header; a disagreement means data we do not understand.
    if (r.ok() && (static_cast<uint32_t>(r.image.width) != size->width || static_cast<uint32_t>(r.image.height) != size->height)) {
        r.image = {};
        r.error = "picture size differs from its header";
    }
    return r;
}

eng::ImageResult ReadPicture(const fs::path& path) {
    eng::ImageResult r;
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(path, ec);
    if (ec) {
        r.error = path.string() + ": " + ec.message();
        return r;
    }
    if (bytes > kMaxPictureFileBytes) {
        r.error = path.string() + ": file of " + std::to_string(bytes) + " bytes is too large for a picture";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    // A file that shrank after file_size fails here, since a short read sets the fail state. An
    // empty file passes and is refused by DecodePicture.
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        r.error = path.string() + ": cannot read";
        return r;
    }
    r = DecodePicture(data);
    if (!r.ok()) r.error = path.string() + ": " + r.error;
    return r;
}

// ---------------------------------------------------------------- writer

PictureWriter& PictureWriter::Instance() {
    static PictureWriter writer;
    return writer;
}

PictureWriter::~PictureWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so Run cannot miss it between testing its condition and going to
        // sleep.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join(); // queued pictures are written first
}

void PictureWriter::Write(const fs::path& folder, int index, eng::Image image) {
    if (index < 0 || image.empty()) return;
    PictureWriter& w = Instance();
    {
        std::lock_guard lock(w.mutex_);
        w.jobs_.push_back({folder / PictureFileName(index), std::move(image)});
        if constexpr (!eng::kThreads) {
            // A roundTask_ of 0 means no task is registered, so a burst of pictures shares one.
            if (w.roundTask_ == 0) w.roundTask_ = eng::BetweenFrames::Add([&w] { w.WriteNextBetweenFrames(); });
            return;
        }
        // The thread starts with the first picture. Testing joinable under the lock keeps two
        // callers from both starting it.
        if (!w.thread_.joinable()) w.thread_ = std::thread([&w] { w.Run(); });
    }
    w.wake_.notify_one();
}

void PictureWriter::Flush() {
    PictureWriter& w = Instance();
    // Without threads the caller does the writing; the loop ends with the call that finds the
    // queue empty and zeroes roundTask_.
    if constexpr (!eng::kThreads) {
        while (w.roundTask_ != 0) w.WriteNextBetweenFrames();
        return;
    }
    std::unique_lock lock(w.mutex_);
    // An empty queue is not enough: Run takes a job out before writing it, and busy_ covers that
    // time.
    w.idle_.wait(lock, [&w] { return w.jobs_.empty() && !w.busy_; });
}

void PictureWriter::WriteJob(const Job& job) {
    std::string error;
    // Kept in the target's folder, so the rename stays on one file system. The ".part" ending also
    // hides a half-written file from IndexOf.
    const fs::path temp = job.path.string() + ".part";
    std::error_code spaceError;
    const fs::space_info space = fs::space(job.path.parent_path(), spaceError);
    // If the free space cannot be read, the write is tried anyway.
    if (!spaceError && space.available < kMinFreeBytes) {
        // The save store needs the last bytes of a full disk more than a picture does.
        eng::Debug::LogWarning("Level picture not written: the disk is nearly full (" + job.path.string() + ")");
    } else if (!eng::WritePng(temp.string(), Halved(job.image), &error)) {
        eng::Debug::LogError("Level picture not written: " + error);
        std::error_code ec;
        fs::remove(temp, ec); // a full disk may have left part of it
    } else {
        std::error_code ec;
        fs::rename(temp, job.path, ec);
        if (ec) {
            eng::Debug::LogError("Level picture not written: " + job.path.string() + ": " + ec.message());
            fs::remove(temp, ec);
        }
    }
}

// Without threads, one picture is written between frames until the queue is empty.
void PictureWriter::WriteNextBetweenFrames() {
    // The round that writes the last picture leaves the task registered; the next one removes it,
    // and a later Write can add it again.
    if (jobs_.empty()) {
        eng::BetweenFrames::Remove(roundTask_);
        roundTask_ = 0;
        return;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    WriteJob(job);
}

void PictureWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // stopping, nothing left
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Encoding and disk work run unlocked, so Write can queue more meanwhile without waiting
        // for them.
        lock.unlock();

        WriteJob(job);

        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

} // namespace Tessary::HyperCasual::Template
