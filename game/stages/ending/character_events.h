// CharacterEvents: on the customer, the receiver of the customer animation's events in
// the ending. The reaction clips call them: hearts, puke or the photo's flash, each with
// its sound and haptic, and finally Done, which hands the level back to the squeeze stage.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class CharacterEvents : public eng::Behaviour {
public:
    void Cut() {}
    void Heart();
    void Puke();
    void Flash();
    // The reaction is over: the squeeze stage scores and leaves the level.
    void Done();
};

} // namespace Tessary::HyperCasual::Glacimel
