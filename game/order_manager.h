// OrderManager: chooses the level's customer and composes the order. The choice is static
// state that survives scene changes: it is made in the intro scene and read later by the
// shell and the gameplay, ending and reward scenes.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/order/order_data.h"

namespace Tessary::HyperCasual::Glacimel {

class Flow;
class HintUI;

class OrderManager : public eng::Behaviour {
public:
    // The current order.
    static inline OrderData Order;
    // Index of the chosen customer in _customers; -1 at start.
    static inline int Index = -1;
    // The chosen customer template; none at start and after Clear.
    static inline eng::PrefabRef Prefab;
    // Name of the customer of the last finished level.
    static inline std::string LastPrefab;
    // Item id of a bonus level's gift bottle; empty otherwise.
    static inline std::string Gift;

    // Authored: every customer (names carry the kind), the hints to fill, and the customer
    // index for each order position (entry p-1 for position p).
    std::vector<eng::PrefabRef> _customers;
    std::vector<eng::Ref<HintUI>> _hints;
    std::vector<int> _order;

    void PrepareCharacter();
    void PrepareOrder();
    // A won level: a special customer moves the order one position on. It reads only the
    // chosen customer, so it works after the intro scene (and its manager) is gone.
    static void MarkLevel();
    // Forgets the chosen customer, remembering its name in LastPrefab.
    static void Clear();

    // The order position: max(1, Level + LevelsToAdd - BonusLevelHack2) + SkippedLevels.
    static int OrderPosition();

private:
    Flow* FlowRef();
    eng::Ref<Flow> _flow;
};

} // namespace Tessary::HyperCasual::Glacimel
