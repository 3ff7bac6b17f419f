// CandyRest: added to a candy once it is counted in the bottle. When it has lain still for
// a moment it becomes part of the pile: it keeps its collider, so candies dropped later
// land on it, but loses its body. A pile of resting bodies touching each other forms one
// island that every new candy wakes, so without this the whole bottle is simulated until
// the stage ends; with it only the candies still falling are.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class CandyRest : public eng::Behaviour {
public:
    // How long it must stay below the rest speeds (s). Long enough that the top of a
    // bounce, or a candy pausing on a slope before it slides on, does not count.
    float _restSeconds = 0.5f;
    // Below this spin (rad/s), with CandySettle::kRestSpeed for its speed, a candy rests.
    static constexpr float kRestSpin = 0.6f;

protected:
    void FixedUpdate() override;

private:
    float _still = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
