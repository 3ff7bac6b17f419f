// Period arithmetic of the challenges and the daily rewards, over the raw texts and
// numbers they keep in the store. Everything read back from the store is outside input:
// a mark may be missing, damaged, in the distant past or in the future, and a counter may
// hold any 32-bit value. None of these functions touches the store or the clock.
//
// Index
//   MarkFormat, Mark, ReadMark, WriteMark   the stored date-time texts
//   Elapsed                                 seconds from a mark to now (elapsed time)
//   PeriodSeconds, StartsAgain, SecondsLeft the rolling periods of the challenges
//   CountdownText                           "3d 04:10" past a day, "04:10" within one
//   DailyMarkMissing, DailyCanClaim         the 24-hour rule of the daily calendar
//   WrapDay, RewardIndex                    the cycle position, safe for any stored value
//   Progress                                a counter's progress over its baseline
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/clock.h"

namespace Tessary::HyperCasual::Periods {

inline constexpr const char* MarkFormat = "yyyy-MM-dd HH:mm:ss.fffffff";
inline constexpr double kDay = 86400.0;
inline constexpr int kCycleDays = 7;

struct Mark {
    enum class State { Missing, Parsed, Damaged };
    eng::DateTime time; // the zero date unless Parsed
    State state = State::Missing;
};

// Empty text: Missing. Text that does not parse exactly: Damaged (the zero date).
Mark ReadMark(std::string_view text);
std::string WriteMark(const eng::DateTime& time);

// now − mark in seconds of elapsed time (a daylight-saving change is not a jump).
// Negative when the mark lies in the future.
double Elapsed(const eng::DateTime& mark, const eng::DateTime& now);

// 1, 7 and 30 days for "daily", "weekly" and "monthly"; 0 for any other category (never
// starts again).
double PeriodSeconds(std::string_view category);
// A category with a period starts again when its mark is before the year 2000 (no mark)
// or the period has run out since it.
bool StartsAgain(std::string_view category, const eng::DateTime& mark, const eng::DateTime& now);
// Seconds until the category starts again; never below 0 (0 without a period).
double SecondsLeft(std::string_view category, const eng::DateTime& mark, const eng::DateTime& now);
// Whole minutes left, rounded down: "3d 04:10" from one day on, else "04:10". Negative
// and non-finite inputs read as 0.
std::string CountdownText(double secondsLeft);

// The daily calendar's mark counts as missing when it is the zero date or from the year
// 2000 or earlier.
bool DailyMarkMissing(const eng::DateTime& mark);
// A claim is possible without a mark or from 24 hours of elapsed time after it. A mark in
// the future waits until 24 hours after it.
bool DailyCanClaim(const eng::DateTime& mark, const eng::DateTime& now);

// A stored cycle position brought into 0..6; damaged is set when it was outside.
int WrapDay(int stored, bool* damaged = nullptr);
// The table index of cycle position `day` for a table of `size` rewards; wrapped is set
// when the table is too short for it. -1 for an empty table.
int RewardIndex(int day, std::size_t size, bool* wrapped = nullptr);

// counter − baseline without overflow; a counter below its baseline (a store edited or
// reset) is no progress.
std::int64_t Progress(int counter, int baseline);

} // namespace Tessary::HyperCasual::Periods
