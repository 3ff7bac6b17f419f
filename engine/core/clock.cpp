/*
 * Formats and parses local date-times, converts them to and from epoch seconds, and supplies a
 * current time that can be frozen. Formatting and parsing both walk the pattern one run of equal
 * characters at a time, the run's length giving the field width. Clock::Now builds on
 * NowEpochSeconds, so a frozen moment shows in both. The freeze lives in one process-wide state
 * behind a mutex that each reader and writer takes for itself.
 */
#include "engine/core/clock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace eng {

namespace {

// The mutex guards both fields; frozenAt means something only while frozen is true.
struct ClockState {
    std::mutex mutex;
    bool frozen = false;
    double frozenAt = 0.0;
};

ClockState& State() {
    static ClockState s;
    return s;
}

// Reads exactly count digits, with no sign or spaces. On failure pos and out stay as they were,
// since both are written only after the last digit has passed.
bool ReadDigits(std::string_view text, size_t& pos, int count, int& out) {
    if (pos + static_cast<size_t>(count) > text.size()) return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + static_cast<size_t>(i)];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += static_cast<size_t>(count);
    out = v;
    return true;
}

// Needs i inside p: the count starts at 1 without looking at p[i] first.
size_t RunLength(std::string_view p, size_t i) {
    size_t n = 1;
    while (i + n < p.size() && p[i + n] == p[i]) ++n;
    return n;
}

// Pads but never cuts, so year 2024 under "yy" still comes out as "2024".
void AppendPadded(std::string& out, int value, int width) {
    std::string s = std::to_string(value);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    out += s;
}

} // namespace

std::string DateTime::Format(std::string_view p) const {
    std::string out;
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        const size_t n = RunLength(p, i);
        switch (c) {
        case 'y': AppendPadded(out, year, static_cast<int>(n)); break;
        case 'M': AppendPadded(out, month, static_cast<int>(n)); break;
        case 'd': AppendPadded(out, day, static_cast<int>(n)); break;
        case 'H': AppendPadded(out, hour, static_cast<int>(n)); break;
        // The 12-hour clock has no zero: hours 0 and 12 both print as 12, and 15 prints as 3.
        case 'h': AppendPadded(out, hour % 12 == 0 ? 12 : hour % 12, static_cast<int>(n)); break;
        case 'm': AppendPadded(out, minute, static_cast<int>(n)); break;
        case 's': AppendPadded(out, second, static_cast<int>(n)); break;
        case 'f': {
            // Fractions: milliseconds then the 100 ns ticks, cut to the pattern's width.
            std::string frac;
            AppendPadded(frac, millisecond, 3);
            AppendPadded(frac, ticks, 4);
            // Cuts rather than rounds. With millisecond 7 and ticks 5, frac is "0070005", so "fff"
            // gives "007"; runs longer than 7 still give seven digits.
            out += frac.substr(0, std::min<size_t>(n, 7));
            break;
        }
        case 't': out += (hour < 12 ? std::string("AM") : std::string("PM")).substr(0, n); break;
        // There is no escape, so the field letters above can't appear as literal text in a
        // pattern.
        default: out.append(n, c); break;
        }
        i += n;
    }
    return out;
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view p) {
    // Fields the pattern doesn't mention keep their defaults, so a time-only pattern yields 1
    // January of year 1.
    DateTime d;
    size_t pos = 0;
    int hour12 = -1;
    bool pm = false;
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        const size_t n = RunLength(p, i);
        int v = 0;
        switch (c) {
        case 'y':
            if (!ReadDigits(text, pos, static_cast<int>(n), d.year)) return std::nullopt;
            break;
        case 'M':
            if (!ReadDigits(text, pos, static_cast<int>(n), d.month)) return std::nullopt;
            break;
        case 'd':
            if (!ReadDigits(text, pos, static_cast<int>(n), d.day)) return std::nullopt;
            break;
        case 'H':
            if (!ReadDigits(text, pos, static_cast<int>(n), d.hour)) return std::nullopt;
            break;
        case 'h':
            if (!ReadDigits(text, pos, static_cast<int>(n), hour12)) return std::nullopt;
            break;
        case 'm':
            if (!ReadDigits(text, pos, static_cast<int>(n), d.minute)) return std::nullopt;
            break;
        case 's':
            if (!ReadDigits(text, pos, static_cast<int>(n), d.second)) return std::nullopt;
            break;
        case 'f':
            if (!ReadDigits(text, pos, static_cast<int>(n), v)) return std::nullopt;
            // Scales the digits to 100 ns units whatever the width: "123" under "fff" becomes
            // 1230000, which splits into millisecond 123 and ticks 0.
            for (size_t k = n; k < 7; ++k) v *= 10;
            for (size_t k = 7; k < n; ++k) v /= 10;
            d.millisecond = v / 10000;
            d.ticks = v % 10000;
            break;
        case 't':
            // A single t compares just the first letter, "P" or "A". Case matters.
            if (text.substr(pos, n) == std::string_view("PM").substr(0, n)) pm = true;
            else if (text.substr(pos, n) != std::string_view("AM").substr(0, n)) return std::nullopt;
            pos += n;
            break;
        default:
            for (size_t k = 0; k < n; ++k, ++pos)
                if (pos >= text.size() || text[pos] != c) return std::nullopt;
            break;
        }
        i += n;
    }
    // Text left over after the pattern ends is a mismatch too.
    if (pos != text.size()) return std::nullopt;
    // Waits until the loop ends because tt may stand before or after hh. 12 AM becomes 0, 12 PM
    // becomes 12 and 3 PM becomes 15; an hh field overrides any HH.
    if (hour12 >= 0) d.hour = (hour12 % 12) + (pm ? 12 : 0);
    // February allows 29 here, and the leap-year test below narrows it. The month range must be
    // tested before the day, since it guards the table index.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > kDays[d.month - 1] || d.hour > 23 || d.minute > 59 ||
        d.second > 59)
        return std::nullopt;
    // By the Gregorian rule, 29 February passes in 2000 and 2024 but not in 1900 or 2023.
    if (d.month == 2 && d.day == 29 && !((d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0))
        return std::nullopt;
    return d;
}

double DateTime::ToEpochSeconds() const {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value has mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return static_cast<double>(std::mktime(&tm)) + millisecond / 1000.0 + ticks / 1e7;
}

DateTime DateTime::FromEpochSeconds(double seconds) {
    // Floor, not truncation, keeps the fraction non-negative before the epoch: -0.25 splits into
    // -1 and 0.75, giving millisecond 750.
    const double whole = std::floor(seconds);
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm tm{};
    localtime_r(&t, &tm);
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    const long long frac = std::llround((seconds - whole) * 1e7);
    // Rounding can reach a full second: 5.99999996 gives frac 10000000, hence 1000 ms, and the cap
    // holds millisecond at 999.
    d.millisecond = static_cast<int>(std::min<long long>(frac / 10000, 999));
    d.ticks = static_cast<int>(frac % 10000);
    return d;
}

double Clock::NowEpochSeconds() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.frozen) return s.frozenAt;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

DateTime Clock::Now() { return DateTime::FromEpochSeconds(NowEpochSeconds()); }

void Clock::Set(double epochSeconds) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.frozen = true;
    s.frozenAt = epochSeconds;
}

// Leaves the clock frozen even if it was running on system time before. The mutex isn't recursive,
// so it must not be held around these two calls, which lock it themselves.
void Clock::Advance(double seconds) {
    double now = NowEpochSeconds();
    Set(now + seconds);
}

void Clock::UseSystem() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.frozen = false;
}

} // namespace eng
