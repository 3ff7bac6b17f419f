// Async-signal-safe output for crash reports. No stability promise: internal to the
// crash client.
//
// Everything here only touches memory the caller hands in and calls write(2), so it may
// run inside a signal handler, on a small alternate stack, while the heap or any lock
// of the process is in an unknown state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sdk::detail {

// Buffered writer onto a file descriptor, with JSON string escaping.
class SafeWriter {
public:
    // buffer must stay valid while the writer lives; capacity > 0.
    SafeWriter(int fd, char* buffer, size_t capacity) : fd_(fd), buffer_(buffer), capacity_(capacity) {}
    // Copies text as is.
    void Raw(std::string_view text);
    // Writes text as a quoted JSON string: quotes, backslashes and control characters
    // escaped, bytes that do not form valid UTF-8 replaced by U+FFFD.
    void String(std::string_view text);
    // Writes value in decimal.
    void Int(long long value);
    // Writes value as "0x..." hexadecimal.
    void Hex(uintptr_t value);
    // Writes out what is buffered; false if any write so far failed.
    bool Flush();

private:
    void Put(char c);

    int fd_ = -1;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t used_ = 0;
    bool failed_ = false;
};

// A broken-down local time, computed without the C library's time-zone code.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Converts milliseconds since the epoch plus a fixed UTC offset (seconds) to local time.
CivilTime ToCivil(int64_t epochMilliseconds, long utcOffsetSeconds);

// "yyyyMMdd-HHmmss-fff" into out (at least 20 bytes, NUL-terminated).
void FormatFileStamp(const CivilTime& t, char* out);
// "yyyy-MM-dd HH:mm:ss.fff" into out (at least 24 bytes, NUL-terminated).
void FormatReadableStamp(const CivilTime& t, char* out);

} // namespace sdk::detail
