// Scene dressing that follows the chosen customer.
//
//   SceneArtManager  puts the food-truck art matching the customer into the gameplay scene
//   ArtCheck         shows special-only or regular-only decorations
//   BonusLevel       marker of bonus-level objects (no behaviour)
#pragma once

#include <vector>

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class Flow;

class SceneArtManager : public eng::Behaviour {
public:
    // Found on demand in the loaded scenes.
    static inline eng::Ref<SceneArtManager> _instance;
    static inline eng::Ref<Flow> _flow;

    // Authored: the food-truck art variants, the first the default; a special customer's
    // variant has the special name in its (lower-cased) name. _bonus is read by nothing.
    std::vector<eng::PrefabRef> _foodTruck;
    eng::Ref<eng::GameObject> _bonus;

    // Called by the stage sequencer when it is created: creates a copy of the selected art
    // under the stage sequencer's object. Each missing piece is logged and the art left out.
    static void PrepareScene();

    // The art for the chosen customer: the first variant, or for a special customer on a
    // level that is not headless the first whose lower-cased name contains its special
    // name. Empty when there is no art.
    eng::PrefabRef Selection() const;
};

class ArtCheck : public eng::Behaviour {
public:
    // Authored: shown for regular customers / for special customers.
    eng::Ref<eng::GameObject> _normal;
    eng::Ref<eng::GameObject> _special;

protected:
    void Awake() override;
};

class BonusLevel : public eng::Behaviour {};

} // namespace Tessary::HyperCasual::Glacimel
