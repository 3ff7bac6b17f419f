// What the making stages ask about the level they run in: the kind of level, the special
// name, what the player owns, what a video may unlock, and the level flow's bars.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Gameplay {
class StageBar;
class ProgressBar;
} // namespace Tessary::HyperCasual::Gameplay

namespace Tessary::HyperCasual::Glacimel {

class GameManager;

struct LevelKind {
    bool bonus = false;        // the customer's lower-cased name contains "gift"
    bool special = false;      // the name contains "Special_" and the level is not headless
    std::string specialName;   // lower case; empty unless special

    // From the order's customer (OrderManager::Prefab) and the level flow's IsHeadless.
    static LevelKind Current();
};

struct StageContext {
    // Items::GetItems(id) > 0.
    static bool Owned(const std::string& id);
    // The ids of "SkippedRewards".
    static std::vector<std::string> Skipped();
    // The item table offers it for a video: type Unlock with price −1, or Coins above 0.
    static bool VideoByPrice(const std::string& id);
    // The scene's stage sequencer, stage bar and progress bar (null when absent).
    static GameManager* Sequencer();
    static Gameplay::StageBar* StageBar();
    static Gameplay::ProgressBar* ProgressBar();
    // Hides a slot of the stage bar, when there is one.
    static void HideStageSlot(int slot);
};

} // namespace Tessary::HyperCasual::Glacimel
