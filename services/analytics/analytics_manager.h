// AnalyticsManager: one operation per game event. Each feeds the publisher SDK and the
// analytics package as the event table says and leaves one breadcrumb.
#pragma once

#include <string>

namespace Tessary::HyperCasual {

class AnalyticsManager {
public:
    // When set, only the application start/end and the level events are sent.
    static inline bool PriorityOnly = false;

    static void Loaded();
    static void Quit();
    static void LevelStarted();
    static void LevelCompleted();
    static void LevelFailed();
    static void LevelCanceled();
    static void ChangedHaptics();
    static void ChangedSound();
    static void ChangedCoins(int amount);
    static void ChangedGems(int amount);
    static void ClaimDaily();
    static void AdvanceChallenge(const std::string& id, int step, int total);
    static void ClaimChallenge(const std::string& id);
    static void ChangeItem(const std::string& id, int amount, const std::string& context);
    static void SelectItem(const std::string& id);

    // The publisher SDK's target for the game's analytics events.
    static constexpr int kTargets = 4;
};

} // namespace Tessary::HyperCasual
