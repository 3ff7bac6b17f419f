// Jitter: a small restless wobble of the local position, smooth noise on each axis.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Gameplay {

class Jitter : public eng::Behaviour {
public:
    static constexpr float kAmplitude = 0.1f; // local units at noise 1
    static constexpr float kSpeed = 5.0f;     // noise cells per second of game time

    // The offset at game time t: kAmplitude × (p(5t, 1), p(5t, 2), p(5t, 3)), p in 0..1.
    static eng::Vector3 OffsetAt(float t);

protected:
    void Update() override;
};

} // namespace Tessary::HyperCasual::Gameplay
