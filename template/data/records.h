// Content records of the meta game: shop items, rewards, challenges, notifications, sounds.
//
// Index
//   RewardType          Coins, Gems, Unlock; RewardTypeName
//   ItemData            one shop-catalogue entry; Comparer (coins, gems, unlocks; cheaper first)
//   LevelRewardData     one reward of the level track; Comparer; the reward lookups
//   DailyRewardData     one day of the seven-day calendar; Comparer
//   ChallengeData       one challenge goal
//   NotificationData    one local reminder; TimeType, Time()
//   AudioData           the named sound clips of the interface and the level flow
//
// Records are plain values read from the content tables (data_files.h) and never changed
// at run time. Icons are text ids the renderer turns into textures ("icon." + item id,
// "icon.coins", "icon.gems"); reward models are registered prefabs named by eng::PrefabRef.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/prefab.h"

namespace Tessary::HyperCasual::Template {

enum class RewardType : int { Coins = 0, Gems = 1, Unlock = 2 };

// "Coins", "Gems", "Unlock"; the decimal value for anything else.
std::string RewardTypeName(RewardType type);

// An entry of the shop catalogue. Type Coins/Gems: bought with that currency, given free to
// everyone when Price <= 0. Type Unlock: not for sale; Price -1 marks an item that a
// rewarded video can also unlock.
struct ItemData {
    std::string Id;
    std::string Icon;
    std::string Name; // display name
    RewardType Type = RewardType::Coins;
    int Price = 0;

    // "Id: …, Name: …, Type: …, Price: …".
    std::string ToString() const;
    // Orders Coins before Gems before Unlock, then by Price ascending (true: a goes first).
    static bool Comparer(const ItemData& a, const ItemData& b);
};

// A reward on the level track (Special empty) or of a special customer (Special = its
// special name, lower case).
struct LevelRewardData {
    int Level = 0; // the level at which it is due
    std::string Icon;
    RewardType Type = RewardType::Coins;
    std::string RewardId;  // item id of an Unlock reward; empty for currencies
    int RewardAmount = 0;  // coins, gems or item count
    eng::PrefabRef RewardPrefab; // model of the reveal screen; none = no reveal
    bool RV = false;       // offered behind a rewarded video instead of granted
    std::string Special;

    // "Level: …, Type: …, RewardId: …, RewardAmount: …".
    std::string ToString() const;
    // By Level ascending; at equal level the record with RV false first.
    static bool Comparer(const LevelRewardData& a, const LevelRewardData& b);

    // The lookups read DataFiles::LevelRewards() in its sorted order. Owned: Items.GetItems
    // of the RewardId is above 0. Skipped: the RewardId is in "SkippedRewards". Returned
    // pointers point into the table, which lives until the end of the run.

    // The first record at or above currentLevel that is neither owned nor skipped; null
    // when none.
    static const LevelRewardData* GetRewardFor(int currentLevel);
    // Also sets lastLevel to the Level of the last record below currentLevel (0 if none).
    static const LevelRewardData* GetRewardFor(int currentLevel, int& lastLevel);
    // Every record at or above currentLevel that is not owned (skipped ones included).
    static std::vector<const LevelRewardData*> GetAllRewardFor(int currentLevel);
    // The first record whose Special equals specialName exactly (case-sensitive, not
    // empty) and that is neither owned nor skipped; null when none.
    static const LevelRewardData* GetRewardForSpecial(const std::string& specialName);
    // Every record whose Special equals specialName and that is not owned; empty for an
    // empty name.
    static std::vector<const LevelRewardData*> GetAllRewardForSpecial(const std::string& specialName);

    // The ids of the comma-separated "SkippedRewards" key, empty entries dropped.
    static std::vector<std::string> SkippedRewards();
};

struct DailyRewardData {
    int Day = 0; // from 1
    std::string Icon;
    RewardType Type = RewardType::Coins;
    std::string RewardId;
    int Amount = 0;

    // "Day: …, Type: …, RewardId: …, Amount: …".
    std::string ToString() const;
    // By Day ascending.
    static bool Comparer(const DailyRewardData& a, const DailyRewardData& b);
};

// A goal counted from the counter DataKey; its period is the Id's text before the first ".".
struct ChallengeData {
    std::string AssetName; // the record's asset name for logs ("Challenges/<index>")
    std::string Id;
    std::string Text; // display text
    std::string Icon; // icon of the reward
    std::string DataKey;
    int Target = 0;
    ::Tessary::HyperCasual::Template::RewardType RewardType = ::Tessary::HyperCasual::Template::RewardType::Coins;
    std::string RewardId;
    int RewardAmount = 0;

    // "<asset>, Id: …, Text: …, DataKey: …, Target: …, RewardType: …, RewardId: …, RewardAmount: …".
    std::string ToString() const;
};

struct NotificationData {
    enum class TimeType : int { Seconds = 0, Minutes = 1, Hours = 2, Days = 3 };

    std::string AssetName; // "Notifications/<index>"
    std::string Title;
    std::string Message;
    int Num = 0;
    TimeType Type = TimeType::Seconds;

    // Num units of Type. Throws std::out_of_range when Type is none of the four.
    std::chrono::seconds Time() const;
    // "<asset>, Title: …, Message: …, Time: [d.]hh:mm:ss".
    std::string ToString() const;
    // By Time ascending (throws like Time() on an invalid Type).
    static bool Comparer(const NotificationData& a, const NotificationData& b);
};

// "Seconds", "Minutes", "Hours", "Days"; the decimal value for anything else.
std::string TimeTypeName(NotificationData::TimeType type);
// A duration as "hh:mm:ss", with "d." in front from one day on ("1.00:00:00").
std::string FormatTimeSpan(std::chrono::seconds span);

// The sound clips, each the name of a synthesised clip (eng::synth::ClipSet::Find).
struct AudioData {
    std::string AssetName = "AudioData";
    std::string ButtonPress;
    std::string Win;
    std::string Win2;
    std::string Lose;
    std::string Claim;
    std::string Next;
    std::string Woosh;
    std::string Done;
    std::string CapPop;

    // "ButtonPress: …, Win: …, …, CapPop: …".
    std::string ToString() const;
};

} // namespace Tessary::HyperCasual::Template
