#include "game/stages/ending/gift_helper.h"

#include "game/data/customer_names.h"
#include "game/order_manager.h"

namespace Tessary::HyperCasual::Glacimel {

void GiftHelper::Awake() {
    const std::string gift = ToLower(OrderManager::Gift);
    // First match wins, in this order: an id naming both a cow and a skull shows the cow.
    eng::GameObject* shown = nullptr;
    if (gift.find("cow") != std::string::npos) shown = _cow.get();
    else if (gift.find("skull") != std::string::npos) shown = _skull.get();
    else if (gift.find("puke") != std::string::npos) shown = _puke.get();
    else return;
    for (eng::GameObject* go : {_cow.get(), _skull.get(), _puke.get()})
        if (go) go->SetActive(go == shown);
}

} // namespace Tessary::HyperCasual::Glacimel
