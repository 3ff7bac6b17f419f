// Linked GPU programs kept on disk between runs, so a start loads what the driver built
// last time instead of running its compiler (time, and the compiler's memory, which the
// driver keeps for the rest of the run).
//
// The files are outside input: each carries its key's hash, its length and a checksum,
// and anything that does not match reads as a miss. A miss compiles as usual and the
// fresh binary replaces the file; a failed write (full disk, read-only folder) leaves the
// old file as it was and costs only the next start's time.
//
// Every new build that changes a shader leaves its old binaries behind, so the folder is
// kept to kMaxFiles: a load marks its file as used, and a store drops the files used least
// recently beyond the cap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class ProgramCache {
public:
    struct Binary {
        uint32_t format = 0; // the driver's own binary format number
        std::vector<uint8_t> bytes;
    };

    // Files go in directory, made on the first store.
    static constexpr size_t kMaxFiles = 64;

    explicit ProgramCache(std::string directory);
    virtual ~ProgramCache() = default;

    // key: everything the binary depends on (the driver's identity and the sources).
    virtual std::optional<Binary> Load(std::string_view key) const;
    // False when the file could not be written; the previous one, if any, is untouched.
    virtual bool Store(std::string_view key, const Binary& binary) const;
    // Drops a binary the driver refused, so the next start does not try it again.
    virtual void Forget(std::string_view key) const;

    std::string PathFor(std::string_view key) const;
    const std::string& directory() const { return directory_; }

private:
    void Prune() const;

    std::string directory_;
};

} // namespace eng
