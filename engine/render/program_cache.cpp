#include "engine/render/program_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace eng {
namespace {

constexpr char kMagic[4] = {'G', 'P', 'B', '1'};
// Far above any real program; a damaged length never turns into a huge allocation.
constexpr uint64_t kMaxBytes = 64ull << 20;

uint64_t Fnv1a(std::string_view data, uint64_t hash) {
    for (unsigned char c : data) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}
constexpr uint64_t kNameSeed = 0xcbf29ce484222325ull;
// A second, independent hash of the key stored inside the file: a file copied or renamed
// onto another key's name is refused even though its own checksum holds.
constexpr uint64_t kInnerSeed = 0x84222325cbf29ce4ull;

struct Header {
    char magic[4];
    uint32_t format;
    uint64_t keyHash;
    uint64_t size;
    uint64_t checksum;
};

uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    return Fnv1a(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kInnerSeed);
}

// Only names this cache writes ("<16 hex digits>.bin") are ever pruned.
bool IsCacheFileName(const std::string& name) {
    if (name.size() != 20 || name.compare(16, 4, ".bin") != 0) return false;
    return std::all_of(name.begin(), name.begin() + 16, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

ProgramCache::ProgramCache(std::string directory) : directory_(std::move(directory)) {}

std::string ProgramCache::PathFor(std::string_view key) const {
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.bin", static_cast<unsigned long long>(Fnv1a(key, kNameSeed)));
    return directory_ + "/" + name;
}

std::optional<ProgramCache::Binary> ProgramCache::Load(std::string_view key) const {
    std::FILE* f = std::fopen(PathFor(key).c_str(), "rb");
    if (!f) return std::nullopt;
    Header h{};
    Binary b;
    bool ok = std::fread(&h, sizeof(h), 1, f) == 1 && std::memcmp(h.magic, kMagic, sizeof(kMagic)) == 0 &&
              h.keyHash == Fnv1a(key, kInnerSeed) && h.size > 0 && h.size <= kMaxBytes;
    if (ok) {
        b.format = h.format;
        b.bytes.resize(static_cast<size_t>(h.size));
        // Exactly the recorded length: a truncated or padded file is refused.
        ok = std::fread(b.bytes.data(), 1, b.bytes.size(), f) == b.bytes.size() && std::fgetc(f) == EOF &&
             Checksum(b.bytes) == h.checksum;
    }
    std::fclose(f);
    if (!ok) return std::nullopt;
    // In use: the last file a prune would drop. A read-only folder only loses the mark.
    std::error_code ec;
    std::filesystem::last_write_time(PathFor(key), std::filesystem::file_time_type::clock::now(), ec);
    return b;
}

bool ProgramCache::Store(std::string_view key, const Binary& binary) const {
    if (binary.bytes.empty() || binary.bytes.size() > kMaxBytes) return false;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    const std::string path = PathFor(key);
    // Written beside the final name and renamed over it, so a crash or a full disk
    // never leaves half a file under the real name.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof(kMagic));
    h.format = binary.format;
    h.keyHash = Fnv1a(key, kInnerSeed);
    h.size = binary.bytes.size();
    h.checksum = Checksum(binary.bytes);
    bool ok = std::fwrite(&h, sizeof(h), 1, f) == 1 &&
              std::fwrite(binary.bytes.data(), 1, binary.bytes.size(), f) == binary.bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    if (ok) Prune();
    return ok;
}

void ProgramCache::Prune() const {
    namespace fs = std::filesystem;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::error_code ec;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsCacheFileName(it->path().filename().string())) continue;
        std::error_code timeError;
        const fs::file_time_type when = fs::last_write_time(it->path(), timeError);
        if (!timeError) files.emplace_back(when, it->path());
    }
    if (files.size() <= kMaxFiles) return;
    const auto cut = files.end() - static_cast<std::ptrdiff_t>(kMaxFiles);
    std::nth_element(files.begin(), cut, files.end());
    for (auto it = files.begin(); it != cut; ++it) fs::remove(it->second, ec);
}

void ProgramCache::Forget(std::string_view key) const { std::remove(PathFor(key).c_str()); }

} // namespace eng
