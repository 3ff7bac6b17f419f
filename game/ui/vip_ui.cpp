/*
 * Waits for OrderManager::Prefab and then tests its name once.
 */
#include "game/ui/vip_ui.h"

#include "game/characters/character_targets.h"
#include "game/data/customer_names.h"
#include "game/order_manager.h"

namespace Tessary::HyperCasual::Glacimel {

void VipUI::Awake() {
    if (_crown) _crown->SetActive(false);
}

void VipUI::Update() {
    if (_init || !OrderManager::Prefab) return;
    // Set before the checks below, so an ordinary name or a missing hat bone also ends the polling
    // for good.
    _init = true;
    // Lower-casing makes the match ignore case, and the marker may stand anywhere in the name.
    if (ToLower(OrderManager::Prefab.name()).find("special_") == std::string::npos) return;
    CharacterTargets* targets = eng::FindObjectOfType<CharacterTargets>();
    if (!targets || !targets->HatBone()) return;
    transform()->SetParent(targets->HatBone(), false);
    transform()->SetLocalPosition(eng::Vector3(0.0f));
    transform()->SetLocalRotation(eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (_crown) _crown->SetActive(true);
}

} // namespace Tessary::HyperCasual::Glacimel
