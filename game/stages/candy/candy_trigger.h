// CandyTrigger: the counting trigger volume at the bottle's mouth. A collider entering it
// counts the candy that carries its SfxTag (so a candy of several colliders counts once);
// an accepted candy plays its landing sound, a refused one is destroyed.
#pragma once

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace Tessary::HyperCasual::Glacimel {

class CandySelect;

class CandyTrigger : public eng::Behaviour, public eng::PhysicsListener {
public:
    eng::Ref<CandySelect> _candySelect; // found in the scene when unset

    void OnTriggerEnter(eng::Collider& other) override;
};

} // namespace Tessary::HyperCasual::Glacimel
