/*
 * Gives the content records their log text and their sort order. The ToString methods build on the
 * name helpers and on FormatTimeSpan, while the Comparer functions are strict "goes first" tests
 * of the kind std::sort needs, returning false for equal records. NotificationData::Time is the
 * common base for that record's text and its ordering. Nothing here keeps state between calls.
 */
#include "template/data/records.h"

#include <stdexcept>

#include <fmt/format.h>

namespace Tessary::HyperCasual::Template {

// There is no default label, so a compiler that checks enum switches can point out a new
// enumerator without a case. A value outside the enumeration leaves the switch and prints as its
// number: 7 gives "7".
std::string RewardTypeName(RewardType type) {
    switch (type) {
    case RewardType::Coins: return "Coins";
    case RewardType::Gems: return "Gems";
    case RewardType::Unlock: return "Unlock";
    }
    return std::to_string(static_cast<int>(type));
}

std::string TimeTypeName(NotificationData::TimeType type) {
    using T = NotificationData::TimeType;
    switch (type) {
    case T::Seconds: return "Seconds";
    case T::Minutes: return "Minutes";
    case T::Hours: return "Hours";
    case T::Days: return "Days";
    }
    return std::to_string(static_cast<int>(type));
}

// The sign is taken off first because % keeps the sign of its left operand and would put a minus
// into each part. 93784 seconds gives 1 day, 26 % 24 = 2 hours, 1563 % 60 = 3 minutes and 4
// seconds: "1.02:03:04". -90 gives "-00:01:30".
std::string FormatTimeSpan(std::chrono::seconds span) {
    long long total = span.count();
    const bool negative = total < 0;
    if (negative) total = -total;
    const long long days = total / 86400;
    const long long hours = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    const long long seconds = total % 60;
    std::string out = negative ? "-" : "";
    if (days > 0) out += fmt::format("{}.", days);
    out += fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
    return out;
}

// ItemData -----------------------------------------------------------------------------

std::string ItemData::ToString() const {
    return fmt::format("Id: {}, Name: {}, Type: {}, Price: {}", Id, Name, RewardTypeName(Type), Price);
}

// The order of types is the numeric order of the RewardType values, so renumbering the enumerators
// would reorder the items. Items equal in type and price are ties, whose order depends on the sort
// used.
bool ItemData::Comparer(const ItemData& a, const ItemData& b) {
    if (a.Type != b.Type) return static_cast<int>(a.Type) < static_cast<int>(b.Type);
    return a.Price < b.Price;
}

// LevelRewardData ------------------------------------------------------------------------

std::string LevelRewardData::ToString() const {
    return fmt::format("{}: {}, {}: {}, {}: {}, {}: {}", "Level", Level, "Type", RewardTypeName(Type), "RewardId",
                       RewardId, "RewardAmount", RewardAmount);
}

bool LevelRewardData::Comparer(const LevelRewardData& a, const LevelRewardData& b) {
    if (a.Level != b.Level) return a.Level < b.Level;
    // True just when a is without RV and b has it. Equal flags give false both ways, as a strict
    // ordering requires. GetRewardFor takes the first match, so this tie-break decides which
    // reward of a level it offers first.
    return !a.RV && b.RV;
}

// DailyRewardData ------------------------------------------------------------------------

std::string DailyRewardData::ToString() const {
    return fmt::format("{}: {}, {}: {}, {}: {}, {}: {}", "Day", Day, "Type", RewardTypeName(Type), "RewardId", RewardId,
                       "Amount", Amount);
}

bool DailyRewardData::Comparer(const DailyRewardData& a, const DailyRewardData& b) { return a.Day < b.Day; }

// ChallengeData ----------------------------------------------------------------------------

std::string ChallengeData::ToString() const {
    const std::string asset = AssetName + " (Tessary.HyperCasual.Template.ChallengeData)";
    // The placeholders are numbered by hand: the asset, then seven label and value pairs, 0 to 14.
    // A new field needs its pair in both the format and the arguments. Inside this struct
    // RewardType means the field, which hides the enumeration of that name.
    return fmt::format("{0}, {1}: {2}, {3}: {4}, {5}: {6}, {7}: {8}, {9}: {10}, {11}: {12}, {13}: {14}", asset, "Id", Id,
                       "Text", Text, "DataKey", DataKey, "Target", Target, "RewardType", RewardTypeName(RewardType),
                       "RewardId", RewardId, "RewardAmount", RewardAmount);
}

// NotificationData ---------------------------------------------------------------------------

std::chrono::seconds NotificationData::Time() const {
    // The chrono types convert to seconds without loss: Num 2 with Hours gives 7200. Zero and
    // negative Num pass through unchanged.
    switch (Type) {
    case TimeType::Seconds: return std::chrono::seconds(Num);
    case TimeType::Minutes: return std::chrono::minutes(Num);
    case TimeType::Hours: return std::chrono::hours(Num);
    case TimeType::Days: return std::chrono::days(Num);
    }
    // Reached when Type holds a number outside the enumeration, for example after a cast.
    throw std::out_of_range("NotificationData.Type " + std::to_string(static_cast<int>(Type)) +
                            " is not a time type (Seconds, Minutes, Hours or Days)");
}

std::string NotificationData::ToString() const {
    const std::string asset = AssetName + " (Tessary.HyperCasual.Template.NotificationData)";
    std::string time;
    // A log line must not throw: an invalid type shows as such.
    try {
        time = FormatTimeSpan(Time());
    } catch (const std::out_of_range&) {
        time = "invalid time type " + TimeTypeName(Type);
    }
    return fmt::format("{0}, {1}: {2}, {3}: {4}, {5}: {6}", asset, "Title", Title, "Message", Message, "Time", time);
}

// Durations are compared, not Num, so 90 Minutes (5400 s) sorts after 1 Hours (3600 s).
bool NotificationData::Comparer(const NotificationData& a, const NotificationData& b) { return a.Time() < b.Time(); }

// AudioData ------------------------------------------------------------------------------

std::string AudioData::ToString() const {
    return fmt::format("ButtonPress: {}, Win: {}, Win2: {}, Lose: {}, Claim: {}, Next: {}, Woosh: {}, Done: {}, CapPop: {}",
                       ButtonPress, Win, Win2, Lose, Claim, Next, Woosh, Done, CapPop);
}

} // namespace Tessary::HyperCasual::Template
