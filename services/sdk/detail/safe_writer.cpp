/*
 * Turns text, numbers and timestamps into bytes without touching the heap, so that a crash report
 * can be produced inside a signal handler. All output passes one character at a time through a
 * buffer the caller supplies, which is written to the descriptor whenever it fills. Nothing is
 * flushed on destruction, so the caller must finish with Flush to get the tail out and learn
 * whether any write failed. The date functions are independent of the writer: one splits a
 * millisecond count into calendar fields, and two others format those fields into a caller's
 * array.
 */
#include "services/sdk/detail/safe_writer.h"

#include <cerrno>
#include <unistd.h>

namespace sdk::detail {

// Flushing before the store keeps used_ below capacity_ at the write. This holds even after a
// failed write, because Flush empties the buffer either way.
void SafeWriter::Put(char c) {
    if (used_ == capacity_)
        Flush();
    buffer_[used_++] = c;
}

void SafeWriter::Raw(std::string_view text) {
    for (char c : text)
        Put(c);
}

namespace {

// Length of the valid UTF-8 sequence at s (1..4), or 0 when the bytes there are not one.
size_t Utf8SequenceLength(const unsigned char* s, size_t left) {
    const unsigned char c = s[0];
    size_t length = 0;
    uint32_t min = 0;
    uint32_t code = 0;
    if (c < 0x80)
        return 1;
    // The lead byte gives the length, the payload bits it carries and the smallest code point that
    // needs that length. C0 80 decodes to 0, below the minimum 0x80, and is rejected as overlong.
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop so that a sequence cut off at the end of the text is never read
    // past.
    if (left < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

void SafeWriter::String(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    Put('"');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = bytes[i];
        if (c == '"' || c == '\\') {
            Put('\\');
            Put(static_cast<char>(c));
            ++i;
        } else if (c == '\n') {
            Raw("\\n");
            ++i;
        } else if (c == '\t') {
            Raw("\\t");
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            Raw("\\u00");
            Put(kHex[c >> 4]);
            Put(kHex[c & 0xF]);
            ++i;
        } else if (c < 0x80) {
            Put(static_cast<char>(c));
            ++i;
        } else {
            const size_t n = Utf8SequenceLength(bytes + i, text.size() - i);
            if (n == 0) {
                Raw("\\ufffd");
                // Only one byte is skipped, so decoding resumes at the very next one: E2 41
                // becomes U+FFFD followed by A.
                ++i;
            } else {
                for (size_t k = 0; k < n; ++k)
                    Put(static_cast<char>(bytes[i + k]));
                i += n;
            }
        }
    }
    Put('"');
}

void SafeWriter::Int(long long value) {
    char digits[24];
    int n = 0;
    // Work in unsigned so the most negative value does not overflow on negation.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits come out lowest first and are emitted in reverse. The do loop makes zero yield one
    // digit.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        Put('-');
    while (n > 0)
        Put(digits[--n]);
}

void SafeWriter::Hex(uintptr_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    char digits[2 * sizeof(uintptr_t)];
    int n = 0;
    do {
        digits[n++] = kHex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    Raw("0x");
    while (n > 0)
        Put(digits[--n]);
}

bool SafeWriter::Flush() {
    size_t done = 0;
    while (done < used_ && !failed_) {
        const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
        if (n < 0) {
            // An interrupted call wrote nothing, so the same range is tried again.
            if (errno == EINTR)
                continue;
            failed_ = true;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // After a failure the pending bytes are dropped, and since failed_ stays set, later calls
    // discard their data too.
    used_ = 0;
    return !failed_;
}

CivilTime ToCivil(int64_t epochMilliseconds, long utcOffsetSeconds) {
    const int64_t local = epochMilliseconds + static_cast<int64_t>(utcOffsetSeconds) * 1000;
    // Floor division so that times before the epoch stay correct.
    int64_t days = local / 86400000;
    int64_t rem = local % 86400000;
    // Division truncates toward zero, so -1 ms gives day 0 and remainder -1, corrected here to day
    // -1 at 23:59:59.999.
    if (rem < 0) {
        rem += 86400000;
        --days;
    }
    CivilTime t;
    t.millisecond = static_cast<int>(rem % 1000);
    rem /= 1000;
    t.second = static_cast<int>(rem % 60);
    t.minute = static_cast<int>(rem / 60 % 60);
    t.hour = static_cast<int>(rem / 3600);
    // Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's civil_from_days).
    const int64_t z = days + 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. For day 0, z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, giving 1
    // January 1970.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

namespace {

// Writes value as exactly width zero-padded digits at out; returns the end.
char* Digits(char* out, int value, int width) {
    // Filled from the right, so 7 at width 3 becomes 007; digits beyond the width are lost from
    // the left.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

} // namespace

void FormatFileStamp(const CivilTime& t, char* out) {
    char* p = Digits(out, t.year, 4);
    p = Digits(p, t.month, 2);
    p = Digits(p, t.day, 2);
    *p++ = '-';
    p = Digits(p, t.hour, 2);
    p = Digits(p, t.minute, 2);
    p = Digits(p, t.second, 2);
    *p++ = '-';
    p = Digits(p, t.millisecond, 3);
    *p = '\0';
}

// Seventeen digits, six separators and the terminator make up the 24 bytes out must hold.
void FormatReadableStamp(const CivilTime& t, char* out) {
    char* p = Digits(out, t.year, 4);
    *p++ = '-';
    p = Digits(p, t.month, 2);
    *p++ = '-';
    p = Digits(p, t.day, 2);
    *p++ = ' ';
    p = Digits(p, t.hour, 2);
    *p++ = ':';
    p = Digits(p, t.minute, 2);
    *p++ = ':';
    p = Digits(p, t.second, 2);
    *p++ = '.';
    p = Digits(p, t.millisecond, 3);
    *p = '\0';
}

} // namespace sdk::detail
