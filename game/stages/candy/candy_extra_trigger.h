// CandyExtraTrigger: a trigger volume of the candy scene that awards an extra for every
// candy passing through it (twice through counts twice), with a puff of particles.
#pragma once

#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"

namespace Tessary::HyperCasual::Glacimel {

class CandySelect;

class CandyExtraTrigger : public eng::Behaviour, public eng::PhysicsListener {
public:
    eng::Ref<CandySelect> _candySelect; // found in the scene when unset
    eng::Ref<eng::ParticleSystem> _particles;

    void OnTriggerEnter(eng::Collider& other) override;
};

} // namespace Tessary::HyperCasual::Glacimel
