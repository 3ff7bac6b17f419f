/*
 * Reads and writes the player's saved values through PlayerPrefs, with key texts put together from
 * a module prefix and a name. Changes to balances, items and counters read the stored value, work
 * out the new one and write it back, and most of them also report to analytics. Dates pass through
 * Periods as text in both directions, so damaged text comes back as the zero date. For challenges,
 * a category's mark and its per-counter baselines belong together: the mark says when the period
 * began, the baselines what the counters held then.
 */
#include "template/save/save_data.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/prefs/prefs.h"
#include "services/analytics/analytics_manager.h"
#include "template/save/periods.h"

namespace Tessary::HyperCasual {

using eng::PlayerPrefs;

namespace {
// Saved data is found again only by these exact texts, so a changed separator or prefix would make
// existing saves read as absent.
std::string Key(const std::string& prefix, const std::string& name) { return prefix + "::" + name; }
} // namespace

const char* TaskKeyName(TaskKeys key) {
    switch (key) {
    case TaskKeys::Games: return "Games";
    case TaskKeys::Wins: return "Wins";
    case TaskKeys::Loses: return "Loses";
    case TaskKeys::FirstBuy: return "FirstBuy";
    }
    // Reached only by a value outside the enum, for example one cast from an int.
    return "Games";
}

// ---------------------------------------------------------------- GameData

std::string GameData::Version() { return PlayerPrefs::GetString(Key(Prefix, "Version"), ""); }
// Levels start at 1; a stored zero or negative level (a hand edit) reads as the first.
int GameData::Level() { return std::max(1, PlayerPrefs::GetInt(Key(Prefix, "Level"), 1)); }
void GameData::ChangeVersion(const std::string& newVersion) { PlayerPrefs::SetString(Key(Prefix, "Version"), newVersion); }
// Counts from the corrected Level(), so a stored -5 reads as 1 and becomes 2.
void GameData::LevelUp() { PlayerPrefs::SetInt(Key(Prefix, "Level"), eng::SaturatingAdd(Level(), 1)); }

// ---------------------------------------------------------------- Currency

int Currency::Coins() { return PlayerPrefs::GetInt(Key(Prefix, "Coin"), DefaultCoins); }
int Currency::Gems() { return PlayerPrefs::GetInt(Key(Prefix, "Gem"), DefaultGems); }

void Currency::ChangeCoin(int amountToAdd) {
    // Added in 64 bits so that the sum cannot overflow before it is clamped: 30 coins and -50 give
    // -20, stored as 0. With nothing stored the sum starts from DefaultCoins.
    const long long next = static_cast<long long>(Coins()) + amountToAdd;
    PlayerPrefs::SetInt(Key(Prefix, "Coin"), static_cast<int>(std::clamp<long long>(next, 0, INT32_MAX)));
    // Analytics hears the requested amount, not the clamped difference.
    if (eng::Application::isPlaying()) AnalyticsManager::ChangedCoins(amountToAdd);
}

void Currency::ChangeGem(int amountToAdd) {
    const long long next = static_cast<long long>(Gems()) + amountToAdd;
    PlayerPrefs::SetInt(Key(Prefix, "Gem"), static_cast<int>(std::clamp<long long>(next, 0, INT32_MAX)));
    // As with coins, the report carries the requested amount and is sent only while the
    // application is playing.
    if (eng::Application::isPlaying()) AnalyticsManager::ChangedGems(amountToAdd);
}

// ---------------------------------------------------------------- Items

std::string Items::OwnsKey(const std::string& itemId) { return Key(Prefix, "Owns::" + itemId); }
// The prefix is "Items::Used" and "::Used::" follows: stored data depends on the doubled word.
std::string Items::SelectedKey(const std::string& category) { return Key(Prefix, "Used") + "::Used::" + category; }

int Items::GetItems(const std::string& itemId) { return PlayerPrefs::GetInt(OwnsKey(itemId), 0); }

// The context goes to analytics only; it is not stored with the count.
void Items::AddItems(const std::string& itemId, int amount, const std::string& context) {
    PlayerPrefs::SetInt(OwnsKey(itemId), eng::SaturatingAdd(GetItems(itemId), amount));
    AnalyticsManager::ChangeItem(itemId, amount, context);
}

std::string Items::GetSelected(const std::string& category, const std::string& defaultValue) {
    return PlayerPrefs::GetString(SelectedKey(category), defaultValue);
}

void Items::SetSelected(const std::string& category, const std::string& itemId) {
    PlayerPrefs::SetString(SelectedKey(category), itemId);
    AnalyticsManager::SelectItem(itemId);
}

// ---------------------------------------------------------------- Settings

// Read while stages pulse haptics and start sounds: the keys are built once, so a read
// allocates nothing.
bool Settings::Haptics() {
    static const std::string key = Key(Prefix, "Haptics");
    // Only a stored 1 means on. An absent value reads as on, and any other number as off.
    return PlayerPrefs::GetInt(key, 1) == 1;
}
bool Settings::Sound() {
    static const std::string key = Key(Prefix, "Sound");
    return PlayerPrefs::GetInt(key, 1) == 1;
}

void Settings::ChangeHaptics(bool isOn) {
    PlayerPrefs::SetInt(Key(Prefix, "Haptics"), isOn ? 1 : 0);
    AnalyticsManager::ChangedHaptics();
}

void Settings::ChangeSound(bool isOn) {
    PlayerPrefs::SetInt(Key(Prefix, "Sound"), isOn ? 1 : 0);
    AnalyticsManager::ChangedSound();
}

// ---------------------------------------------------------------- Challenges

int Challenges::GetDataValue(const std::string& dataKey) { return PlayerPrefs::GetInt(Key(Prefix, "Data::" + dataKey), 0); }

void Challenges::SetDataValue(const std::string& dataKey, int newValue) {
    // The old value has to be read before the write, since the report needs the difference: 3 to 5
    // reports an advance of 2. It is negated in 64 bits because the lowest int has no positive
    // counterpart.
    const int old = GetDataValue(dataKey);
    AnalyticsManager::AdvanceChallenge(dataKey, eng::SaturatingAdd(newValue, -static_cast<std::int64_t>(old)), newValue);
    PlayerPrefs::SetInt(Key(Prefix, "Data::" + dataKey), newValue);
}

bool Challenges::IsCompleted(const std::string& taskId) { return PlayerPrefs::GetInt(Key(Prefix, "Tasks::" + taskId), 0) == 1; }

void Challenges::Complete(const std::string& taskId) {
    PlayerPrefs::SetInt(Key(Prefix, "Tasks::" + taskId), 1);
    AnalyticsManager::ClaimChallenge(taskId);
}

// Clears the claimed flag only; the counter and its baseline stay as they are.
void Challenges::Reset(const std::string& taskId) { PlayerPrefs::SetInt(Key(Prefix, "Tasks::" + taskId), 0); }

eng::DateTime Challenges::GetLastMark(const std::string& category) {
    const Periods::Mark mark = Periods::ReadMark(PlayerPrefs::GetString(Key(Prefix, "LastMark::" + category), ""));
    if (mark.state == Periods::Mark::State::Damaged) eng::Debug::LogError("Could not parse last mark for " + category);
    // Periods::StartsAgain takes the zero date as no mark, so a damaged text makes a category with
    // a period start over.
    return mark.time;
}

void Challenges::SetLastMark(const std::string& category) {
    PlayerPrefs::SetString(Key(Prefix, "LastMark::" + category), Periods::WriteMark(eng::Clock::Now()));
}

// Baselines are kept per category and counter, so two periods can measure the same counter. With
// Wins at 12, a daily baseline of 10 and a weekly one of 4 give progress 2 and 8.
int Challenges::GetLastMarkValue(const std::string& category, const std::string& dataKey) {
    return PlayerPrefs::GetInt(Key(Prefix, "LastMark::" + category + "::" + dataKey), 0);
}

void Challenges::SetLastMarkValue(const std::string& category, const std::string& dataKey, int value) {
    PlayerPrefs::SetInt(Key(Prefix, "LastMark::" + category + "::" + dataKey), value);
}

// ---------------------------------------------------------------- Daily

int Daily::Progress() { return PlayerPrefs::GetInt(Key(Prefix, "Progress"), 0); }
void Daily::SetProgress(int day) { PlayerPrefs::SetInt(Key(Prefix, "Progress"), day); }

eng::DateTime Daily::LastMark() {
    const Periods::Mark mark = Periods::ReadMark(PlayerPrefs::GetString(Key(Prefix, "LastMark"), ""));
    if (mark.state == Periods::Mark::State::Damaged) eng::Debug::LogError("Could not parse the last daily claim");
    return mark.time;
}

// The 24-hour rule is not tested here; Periods::DailyCanClaim answers that question.
void Daily::Claim() {
    AnalyticsManager::ClaimDaily();
    bool damaged = false;
    const int day = Periods::WrapDay(Progress(), &damaged);
    if (damaged) eng::Debug::LogWarning("Daily:: Claim: stored progress " + std::to_string(Progress()) + " is outside the cycle");
    // A stored 9 wraps to 2, so 3 is written and the stored position is back inside the cycle.
    SetProgress((day + 1) % Periods::kCycleDays);
    PlayerPrefs::SetString(Key(Prefix, "LastMark"), Periods::WriteMark(eng::Clock::Now()));
}

} // namespace Tessary::HyperCasual
