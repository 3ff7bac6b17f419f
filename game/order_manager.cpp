#include "game/order_manager.h"

namespace Tessary::HyperCasual::Glacimel {

void OrderManager::Clear() {
    if (Prefab) LastPrefab = Prefab.name();
    Prefab = eng::PrefabRef();
    Gift.clear();
}

} // namespace Tessary::HyperCasual::Glacimel
