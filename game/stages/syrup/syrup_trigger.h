// SyrupTrigger: on the stream's particle system; hands the number of particles that
// entered the trigger at the bottle's mouth in each step to the syrup stage.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/particles/particles.h"

namespace Tessary::HyperCasual::Glacimel {

class SyrupDrop;

class SyrupTrigger : public eng::Behaviour {
public:
    eng::Ref<SyrupDrop> _syrupDrop; // found at creation when not set

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnParticleTrigger(const eng::ParticleTriggerReport& report);

    eng::Ref<eng::ParticleSystem> _particleSystem;
    std::vector<eng::Particle> _enter; // reused: no allocation once grown
    int _handler = -1;
};

} // namespace Tessary::HyperCasual::Glacimel
