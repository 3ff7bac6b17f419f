/*
 * Fits the gameplay scene to the customer held in OrderManager's static state. PrepareScene finds
 * the manager and the flow, lets Selection pick a truck variant and creates it under the game
 * manager, while ArtCheck switches decorations by the same customer. The customer must be chosen
 * first; without one, the regular look is used.
 */
#include "game/scene_art.h"

#include "game/data/customer_names.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/order_manager.h"

namespace Tessary::HyperCasual::Glacimel {

eng::PrefabRef SceneArtManager::Selection() const {
    if (_foodTruck.empty()) return {};
    const std::string customer = OrderManager::Prefab ? OrderManager::Prefab.name() : std::string();
    // Reads the static _flow, which PrepareScene sets before calling this. Without a flow the
    // level counts as not headless.
    const bool headless = _flow && _flow->IsHeadless;
    if (IsSpecialCustomer(customer) && !headless) {
        const std::string special = SpecialName(customer);
        if (!special.empty())
            for (const eng::PrefabRef& art : _foodTruck)
                if (ToLower(art.name()).find(special) != std::string::npos) return art;
    }
    // Also the result when no variant matches the special name; the list is known to be non-empty
    // by now.
    return _foodTruck.front();
}

void SceneArtManager::PrepareScene() {
    if (!_instance) _instance = eng::FindObjectOfType<SceneArtManager>();
    if (!_instance) {
        eng::Debug::LogError("Instance is not ready");
        return;
    }
    if (!_flow) _flow = eng::FindObjectOfType<Flow>();
    if (!_flow) {
        eng::Debug::LogError("Could not find flow, no art will be loaded");
        return;
    }
    if (_instance->_foodTruck.empty()) {
        eng::Debug::LogError("No food truck art");
        return;
    }
    const eng::PrefabRef selected = _instance->Selection();
    if (!selected) {
        eng::Debug::LogError("Empty selection, something went wrong");
        return;
    }
    GameManager* sequencer = eng::FindObjectOfType<GameManager>();
    if (!sequencer) {
        eng::Debug::LogError("Could not find game manager");
        return;
    }
    eng::Prefabs::Instantiate(selected.name(), sequencer->transform());
}

// The customer is read once, on waking, so a later choice does not change the decorations.
void ArtCheck::Awake() {
    const bool special = OrderManager::Prefab && IsSpecialCustomer(OrderManager::Prefab.name());
    if (_special) _special->SetActive(special);
    if (_normal) _normal->SetActive(!special);
}

} // namespace Tessary::HyperCasual::Glacimel
