/*
 * Splits a time point into whole seconds and leftover milliseconds, because the C calendar call
 * knows only seconds, then prints both as one stamp.
 */
#include "services/sdk/local_time.h"

#include <cstdio>
#include <ctime>

namespace sdk {

std::string FormatLocalTimestamp(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // floor, not duration_cast: times before the epoch must not borrow a second.
    const auto ms = floor<milliseconds>(t.time_since_epoch());
    const auto secs = floor<seconds>(ms);
    const std::time_t whole = static_cast<std::time_t>(secs.count());
    // Flooring keeps this within 0 to 999: at -1 ms, secs is -1 and millis is 999.
    const int millis = static_cast<int>((ms - secs).count());
    std::tm local{};
    localtime_r(&whole, &local);
    char text[40] = {};
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    return text;
}

} // namespace sdk
