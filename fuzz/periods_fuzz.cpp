// The dates and counters the challenges and the daily calendar read back from the store:
// a stored mark text, a stored cycle position, a counter and its baseline, and the clock.
// Nothing crashes or overflows; a mark that parses writes back as the same text; positions
// and indices stay inside the cycle and the table; countdowns are never negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "template/save/periods.h"

using namespace Tessary::HyperCasual;

namespace {

template <class T>
T Take(const uint8_t*& data, size_t& size) {
    T v{};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t stored = Take<int32_t>(data, size);
    const int32_t counter = Take<int32_t>(data, size);
    const int32_t baseline = Take<int32_t>(data, size);
    const uint8_t tableSize = Take<uint8_t>(data, size);
    // The clock anywhere from 1970 to about 2100, to the second.
    const double now = static_cast<double>(Take<uint32_t>(data, size)) + 0.5;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const Periods::Mark mark = Periods::ReadMark(text);
    if (mark.state == Periods::Mark::State::Parsed) Check(Periods::WriteMark(mark.time) == text);
    if (mark.state != Periods::Mark::State::Parsed) Check(mark.time == eng::DateTime{});

    const eng::DateTime clock = eng::DateTime::FromEpochSeconds(now);
    for (const char* category : {"daily", "weekly", "monthly", "global", ""}) {
        const double left = Periods::SecondsLeft(category, mark.time, clock);
        Check(left >= 0.0);
        const std::string countdown = Periods::CountdownText(left);
        Check(!countdown.empty() && countdown.find('-') == std::string::npos);
        (void)Periods::StartsAgain(category, mark.time, clock);
    }
    // Without a mark a claim is always possible.
    if (Periods::DailyMarkMissing(mark.time)) Check(Periods::DailyCanClaim(mark.time, clock));

    bool damaged = false;
    const int day = Periods::WrapDay(stored, &damaged);
    Check(day >= 0 && day < Periods::kCycleDays);
    Check(damaged == (stored < 0 || stored >= Periods::kCycleDays));
    const int index = Periods::RewardIndex(stored, tableSize);
    Check(tableSize == 0 ? index == -1 : (index >= 0 && index < tableSize));

    const int64_t progress = Periods::Progress(counter, baseline);
    Check(progress >= 0 && progress <= int64_t{UINT32_MAX});
    return 0;
}
