/*
 * Answers the stages' questions from the current order, the item table and the scene. Nothing is
 * cached here: each call looks again, so an answer holds only for the moment it is given. Without
 * a Flow in the scene, the bars come back null and HideStageSlot does nothing.
 */
#include "game/stages/common/stage_context.h"

#include <algorithm>

#include "game/data/customer_names.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "gameplay/stage_bar.h"
#include "template/data/data_files.h"
#include "template/data/records.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

LevelKind LevelKind::Current() {
    LevelKind k;
    const eng::PrefabRef& prefab = OrderManager::Prefab;
    // Without an order the defaults stand: neither bonus nor special, with an empty name.
    if (!prefab) return k;
    const std::string& name = prefab.name();
    k.bonus = IsBonusCustomer(name);
    const Flow* flow = eng::FindObjectOfType<Flow>();
    // A missing flow counts as not headless, so a special customer stays special.
    const bool headless = flow && flow->IsHeadless;
    k.special = IsSpecialCustomer(name) && !headless;
    if (k.special) k.specialName = SpecialName(name);
    return k;
}

bool StageContext::Owned(const std::string& id) { return Items::GetItems(id) > 0; }

std::vector<std::string> StageContext::Skipped() { return Template::LevelRewardData::SkippedRewards(); }

bool StageContext::VideoByPrice(const std::string& id) {
    const Template::ItemData* item = Template::DataFiles::FindItem(id);
    if (!item) return false;
    // Unlock at −1 passes and Unlock at 100 does not; Coins at 50 passes and Coins at 0 does not.
    // An id not in the table is refused above.
    return (item->Type == Template::RewardType::Unlock && item->Price == -1) ||
           (item->Type == Template::RewardType::Coins && item->Price > 0);
}

GameManager* StageContext::Sequencer() { return eng::FindObjectOfType<GameManager>(); }

Gameplay::StageBar* StageContext::StageBar() {
    const Flow* flow = eng::FindObjectOfType<Flow>();
    return flow ? flow->GetStageBarRef() : nullptr;
}

Gameplay::ProgressBar* StageContext::ProgressBar() {
    const Flow* flow = eng::FindObjectOfType<Flow>();
    return flow ? flow->GetProgressBarRef() : nullptr;
}

void StageContext::HideStageSlot(int slot) {
    if (Gameplay::StageBar* bar = StageBar()) bar->Hide(slot);
}

} // namespace Tessary::HyperCasual::Glacimel
