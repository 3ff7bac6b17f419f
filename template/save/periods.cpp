/*
 * Turns stored date texts and counters into decisions about time: whether a period has run out,
 * how long is left, which day of the cycle comes next. The functions share no state; the caller
 * passes in both the mark and the current time. StartsAgain and SecondsLeft both build on
 * PeriodSeconds and Elapsed, and RewardIndex builds on WrapDay, so a change to one of these
 * helpers reaches the others.
 */
#include "template/save/periods.h"

#include <cmath>
#include <cstdio>

namespace Tessary::HyperCasual::Periods {

Mark ReadMark(std::string_view text) {
    if (text.empty()) return {};
    auto parsed = eng::DateTime::ParseExact(text, MarkFormat);
    if (!parsed) return {eng::DateTime{}, Mark::State::Damaged};
    return {*parsed, Mark::State::Parsed};
}

std::string WriteMark(const eng::DateTime& time) { return time.Format(MarkFormat); }

double Elapsed(const eng::DateTime& mark, const eng::DateTime& now) { return now.ToEpochSeconds() - mark.ToEpochSeconds(); }

double PeriodSeconds(std::string_view category) {
    if (category == "daily") return kDay;
    if (category == "weekly") return 7.0 * kDay;
    if (category == "monthly") return 30.0 * kDay;
    return 0.0;
}

bool StartsAgain(std::string_view category, const eng::DateTime& mark, const eng::DateTime& now) {
    const double period = PeriodSeconds(category);
    if (period <= 0.0) return false;
    // The test is strict: a daily mark exactly 86400 seconds old has not run out yet, although
    // SecondsLeft already gives 0 for it.
    return mark.year < 2000 || Elapsed(mark, now) > period;
}

double SecondsLeft(std::string_view category, const eng::DateTime& mark, const eng::DateTime& now) {
    const double left = PeriodSeconds(category) - Elapsed(mark, now);
    return std::isfinite(left) && left > 0.0 ? left : 0.0;
}

std::string CountdownText(double secondsLeft) {
    if (!std::isfinite(secondsLeft) || secondsLeft < 0.0) secondsLeft = 0.0;
    // Marks are 4-digit years: anything longer than ten thousand years is a damaged input.
    secondsLeft = std::min(secondsLeft, 1e4 * 366.0 * kDay);
    // 274200 seconds are 4570 minutes: 3 days, then 76 % 24 = 4 hours and 10 minutes, which prints
    // "3d 04:10".
    const long long minutes = static_cast<long long>(secondsLeft / 60.0);
    const long long days = minutes / (24 * 60);
    const int hours = static_cast<int>(minutes / 60 % 24);
    const int mins = static_cast<int>(minutes % 60);
    char buf[48];
    if (days > 0) std::snprintf(buf, sizeof buf, "%lldd %02d:%02d", days, hours, mins);
    else std::snprintf(buf, sizeof buf, "%02d:%02d", hours, mins);
    return buf;
}

bool DailyMarkMissing(const eng::DateTime& mark) { return mark.year <= 2000; }

bool DailyCanClaim(const eng::DateTime& mark, const eng::DateTime& now) {
    return DailyMarkMissing(mark) || Elapsed(mark, now) >= kDay;
}

int WrapDay(int stored, bool* damaged) {
    const bool outside = stored < 0 || stored >= kCycleDays;
    if (damaged) *damaged = outside;
    const int r = stored % kCycleDays;
    // In C++ the remainder takes the sign of the dividend, so -1 gives -1 and is moved up to 6.
    return r < 0 ? r + kCycleDays : r;
}

int RewardIndex(int day, std::size_t size, bool* wrapped) {
    if (wrapped) *wrapped = false;
    if (size == 0) return -1;
    const int d = WrapDay(day);
    if (static_cast<std::size_t>(d) < size) return d;
    if (wrapped) *wrapped = true;
    // Position 5 in a table of 3 rewards gives index 2.
    return static_cast<int>(static_cast<std::size_t>(d) % size);
}

std::int64_t Progress(int counter, int baseline) {
    // Widened before subtracting, because INT_MAX minus a negative baseline does not fit in an
    // int.
    const std::int64_t p = static_cast<std::int64_t>(counter) - baseline;
    return p > 0 ? p : 0;
}

} // namespace Tessary::HyperCasual::Periods
