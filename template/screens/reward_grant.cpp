/*
 * Pays a reward by its type, unlocks through Items and gems and coins through Currency, and builds
 * the caption shown for it.
 */
#include "template/screens/reward_grant.h"

#include <stdexcept>

#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/ui/number_format.h"

namespace Tessary::HyperCasual::Template {

void GrantReward(RewardType type, const std::string& id, int amount, const std::string& source, const char* field) {
    switch (type) {
    case RewardType::Unlock: Items::AddItems(id, amount, source); return;
    case RewardType::Gems: Currency::ChangeGem(amount); return;
    case RewardType::Coins: Currency::ChangeCoin(amount); return;
    }
    // Each case above returns, so a type outside those three arrives here with nothing granted.
    throw std::invalid_argument(std::string(field) + ": no reward of type " + RewardTypeName(type));
}

std::string RewardCaption(RewardType type, const std::string& id, int amount) {
    if (type != RewardType::Unlock) return "+" + FormatN0(amount);
    // Searches in file order; the first item with this id gives the name.
    for (const ItemData& item : DataFiles::Items())
        if (item.Id == id) return item.Name;
    return {};
}

} // namespace Tessary::HyperCasual::Template
