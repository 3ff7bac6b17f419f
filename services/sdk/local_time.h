// Local wall-clock stamps shared by the SDK logs.
//
// Index
//   FormatLocalTimestamp   "yyyy-MM-dd HH:mm:ss.fff" in the local time zone
//   WallClock              the clock the SDK logs read (injectable for tests)
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace sdk {

// Returns the current wall-clock time; the default is std::chrono::system_clock::now.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// Formats t in the local time zone as "yyyy-MM-dd HH:mm:ss.fff" (24-hour clock,
// milliseconds truncated, not rounded, so a stamp never runs ahead of the event).
std::string FormatLocalTimestamp(std::chrono::system_clock::time_point t);

} // namespace sdk
