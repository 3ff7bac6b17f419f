// Paying a reward: coins, gems or an item. The one home for what the reveal, the reward
// popup and the daily calendar grant.
#pragma once

#include <string>

#include "template/data/records.h"

namespace Tessary::HyperCasual::Template {

// Unlock: `amount` of item `id` from `source`; Gems and Coins: `amount` of that currency.
// Any other type throws std::invalid_argument naming `field`, and grants nothing.
void GrantReward(RewardType type, const std::string& id, int amount, const std::string& source, const char* field);
// "+{0:N0}" of the amount for currencies; the item's display name (empty when unknown)
// for an unlock.
std::string RewardCaption(RewardType type, const std::string& id, int amount);

} // namespace Tessary::HyperCasual::Template
