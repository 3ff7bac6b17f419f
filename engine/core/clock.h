// Calendar clock: local dates and times for login stamps, period marks and claims.
// Tests set or advance it; the game reads the system clock otherwise.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A broken-down local date-time with milliseconds (and 100 ns ticks for .fffffff texts).
struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    int ticks = 0; // 100 ns units within the millisecond, 0..9999

    // Minimal .NET-style formatter: yyyy MM dd HH hh mm ss fff fffffff tt and literals.
    std::string Format(std::string_view pattern) const;
    // Exact parse against the same pattern vocabulary; nullopt when it does not match.
    static std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern);

    // Seconds since the epoch, reading this as local time.
    double ToEpochSeconds() const;
    static DateTime FromEpochSeconds(double seconds);
    auto operator<=>(const DateTime&) const = default;
};

class Clock {
public:
    // The current local date-time.
    static DateTime Now();
    static double NowEpochSeconds();
    // Test control: freeze at a moment, move the frozen moment, or go back to the system.
    static void Set(double epochSeconds);
    static void Advance(double seconds);
    static void UseSystem();
};

} // namespace eng
