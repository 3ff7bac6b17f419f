// OrderManager: chooses the level's customer and order. The choice is static state that
// survives scene changes: it is made in the intro scene and read by the shell, the
// gameplay, ending and reward scenes.
#pragma once

#include <string>

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class OrderManager : public eng::Behaviour {
public:
    // The chosen customer template; none at start and after Clear.
    static inline eng::PrefabRef Prefab;
    // Name of the customer of the last finished level.
    static inline std::string LastPrefab;
    // Index of the chosen customer among the authored customers; -1 at start.
    static inline int Index = -1;
    // Item id of a bonus level's gift bottle; empty otherwise.
    static inline std::string Gift;

    // Forgets the chosen customer, remembering its name in LastPrefab.
    static void Clear();
};

} // namespace Tessary::HyperCasual::Glacimel
