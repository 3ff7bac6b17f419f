// Save-data modules: typed access to the key-value store under "<Module>::<Value>" keys.
//
// Index
//   GameData     stored version and level
//   Currency     coins and gems (never below 0)
//   Items        owned counts per item id, selected item per category
//   Settings     haptics and sound switches
//   TaskKeys     names of the challenge counters
//   Challenges   challenge counters, claimed flags and period marks
//
// The modules keep no state: every read goes to the store (a default when absent, never
// written), every write is stored at once.
#pragma once

#include <string>

#include "engine/core/clock.h"

namespace Tessary::HyperCasual {

enum class TaskKeys : int { Games = 0, Wins = 1, Loses = 2, FirstBuy = 3 };
// "Games", "Wins", "Loses", "FirstBuy".
const char* TaskKeyName(TaskKeys key);

struct GameData {
    static inline const std::string Prefix = "GameData";
    static std::string Version();
    static int Level();
    static void ChangeVersion(const std::string& newVersion);
    static void LevelUp();
};

struct Currency {
    static inline const std::string Prefix = "Currency";
    // Balances used while nothing is stored (the shell sets them before anything reads).
    static inline int DefaultCoins = 100;
    static inline int DefaultGems = 100;
    static int Coins();
    static int Gems();
    static void ChangeCoin(int amountToAdd);
    static void ChangeGem(int amountToAdd);
};

struct Items {
    static inline const std::string Prefix = "Items";
    static int GetItems(const std::string& itemId);
    // context names the source of the change: "Default Item", "Store", "Truck", "RV",
    // "LevelReward", "General".
    static void AddItems(const std::string& itemId, int amount, const std::string& context);
    static std::string GetSelected(const std::string& category, const std::string& defaultValue);
    static void SetSelected(const std::string& category, const std::string& itemId);
    static std::string OwnsKey(const std::string& itemId);
    static std::string SelectedKey(const std::string& category);
};

struct Settings {
    static inline const std::string Prefix = "Settings";
    static bool Haptics();
    static bool Sound();
    static void ChangeHaptics(bool isOn);
    static void ChangeSound(bool isOn);
};

struct Challenges {
    static inline const std::string Prefix = "Challenges";
    static constexpr const char* MarkFormat = "yyyy-MM-dd HH:mm:ss.fffffff";

    static int GetDataValue(const std::string& dataKey);
    // Reports the advance to analytics (key, new − old, new), then stores.
    static void SetDataValue(const std::string& dataKey, int newValue);
    static bool IsCompleted(const std::string& taskId);
    static void Complete(const std::string& taskId);
    static void Reset(const std::string& taskId);
    // The zero date when missing or empty; logs and gives the zero date when unparsable.
    static eng::DateTime GetLastMark(const std::string& category);
    static void SetLastMark(const std::string& category);
    static int GetLastMarkValue(const std::string& category, const std::string& dataKey);
    static void SetLastMarkValue(const std::string& category, const std::string& dataKey, int value);
};

// The daily-reward calendar's stored state.
struct Daily {
    static inline const std::string Prefix = "Daily";
    static constexpr const char* MarkFormat = "yyyy-MM-dd HH:mm:ss.fffffff";
    // Claims made in the current cycle (0..6 when undamaged), also the next reward's index.
    static int Progress();
    static void SetProgress(int day);
    // The time of the last claim; the zero date when missing, and when unparsable (logged).
    static eng::DateTime LastMark();
    // Reports the claim (before the progress changes), moves the cycle on (6 → 0; a damaged
    // position is wrapped into the cycle first, and logged) and marks now.
    static void Claim();
};

} // namespace Tessary::HyperCasual
