// Append-only JSON-lines log file shared by the SDK implementations.
//
// Index
//   JsonlWriterOptions     clock injection (also JsonlWriter::Options)
//   JsonlWriter            thread-safe, one line per record, durable against a crash
//
// Contract: each Emit writes {"time": "yyyy-MM-dd HH:mm:ss.fff", <the record's keys...>}
// and a newline with a single write(2) on an O_APPEND descriptor before it returns, so a
// crash or kill of the process right after the call never loses the line and lines from
// several threads (or several writers on the same file) never interleave. It does not
// fsync: a power cut may still lose the tail, which is acceptable for telemetry.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "services/sdk/local_time.h"
#include "services/sdk/record_sink.h"

namespace sdk {

struct JsonlWriterOptions {
    WallClock now = nullptr; // the stamp's clock; null means system_clock::now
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
    std::filesystem::path path_;
    Options options_;
    int fd_ = -1;
    std::mutex mutex_; // keeps a line's stamp order equal to its file order
};

} // namespace sdk
