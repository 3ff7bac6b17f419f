/*
 * Creates two manager objects and hands them shared prefabs: the customers and the authored order
 * go to one, the truck art to the other. RegisterIntroScene is what registers those prefabs.
 */
#include "content/level_dressing.h"

#include "content/art/truck_art.h"
#include "content/customers/customers.h"
#include "engine/core/core.h"
#include "game/order_manager.h"
#include "game/scene_art.h"

namespace Tessary::Content {

void DressGameplayScene() {
    auto* orders = eng::GameObject::Create("OrderManager")->AddComponent<HyperCasual::Glacimel::OrderManager>();
    orders->_customers = CustomerPrefabs();
    orders->_order = AuthoredOrder();
    auto* art = eng::GameObject::Create("SceneArtManager")->AddComponent<HyperCasual::Glacimel::SceneArtManager>();
    art->_foodTruck = Art::TruckArtPrefabs();
}

} // namespace Tessary::Content
