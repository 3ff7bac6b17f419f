// Append-only JSON-lines log file shared by the SDK implementations.
//
// Index
//   JsonlWriterOptions     clock injection and the rotation size (also JsonlWriter::Options)
//   JsonlWriter            thread-safe, one line per record, durable against a crash
//   ReadJsonl              a reader that never trips on a line cut short
//
// Contract: each Emit writes {"time": "yyyy-MM-dd HH:mm:ss.fff", <the record's keys...>}
// and a newline with a single write(2) on an O_APPEND descriptor before it returns, so a
// crash or kill of the process right after the call never loses the line and lines from
// several threads (or several writers on the same file) never interleave. It does not
// fsync: a power cut may still lose the tail, which is acceptable for telemetry.
// Whole lines only: a write the disk cuts short is taken back off the file. The file never
// grows past about maxBytes: the line that would pass it first moves the file to
// "<file>.1" (replacing the one before), so at most two files' worth are kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "services/sdk/local_time.h"
#include "services/sdk/record_sink.h"

namespace sdk {

struct JsonlWriterOptions {
    WallClock now = nullptr;                // the stamp's clock; null means system_clock::now
    std::uint64_t maxBytes = 4u * 1024 * 1024; // size at which the file moves to "<file>.1"
};

class JsonlWriter final : public IRecordSink {
public:
    using Options = JsonlWriterOptions;

    // Opens (creating the folder and file if needed) file for appending. A failure is
    // logged once; the writer then stays closed and every Emit returns false.
    explicit JsonlWriter(std::filesystem::path file, Options options = {});
    ~JsonlWriter() override;
    JsonlWriter(const JsonlWriter&) = delete;
    JsonlWriter& operator=(const JsonlWriter&) = delete;

    // Writes record (a JSON object; null counts as {}) as one stamped line. Text that is
    // not valid UTF-8 is written with U+FFFD in place of the bad bytes, never thrown on.
    bool Emit(const Record& record) override;
    // True when the file is open for appending.
    bool IsOpen() const { return fd_ >= 0; }
    // The file this writer appends to.
    const std::filesystem::path& Path() const { return path_; }

private:
    bool OpenFile();      // mutex held (or in the constructor)
    bool Current();       // reopens when another writer rotated the file; mutex held
    void Rotate();        // mutex held
    bool WriteLine(const std::string& text); // mutex held

    std::filesystem::path path_;
    Options options_;
    int fd_ = -1;
    std::mutex mutex_; // keeps a line's stamp order equal to its file order
};

// The records of a JSON-lines file, oldest first. A last line without its newline (a write
// cut short by a crash or a full disk) and lines that are not JSON objects are skipped.
// withOlder: the rotated "<file>.1" first, then the file. A missing file reads as none.
std::vector<Record> ReadJsonl(const std::filesystem::path& file, bool withOlder = false);

} // namespace sdk
