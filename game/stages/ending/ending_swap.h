// The swap from the gameplay scene to the ending: the squeeze stage hands over what it
// carries and the level's bottle; under a still of the gameplay scene (the shell's
// screen-cut overlay), the gameplay scene is unloaded, the ending scene loaded, the bottle
// put in the customer's hands and the rope at her mouth; then the overlay shrinks away.
//
// The stage's transform survives the unload by moving under the shell's game object and
// ends under the scene's Ending. Everything carried moves along intact (its components,
// the bottle's liquid, frost and stencil).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class BottleItem;
class Ending;

struct EndingSwap {
    eng::Ref<eng::Transform> stage;                  // the squeeze stage's transform
    BottleItem* bottle = nullptr;                    // the level's bottle; may be null
    std::vector<eng::Ref<eng::Transform>> carried;   // roots kept with the stage (hints, fill)
    eng::Ref<eng::Transform> rope;                   // attached at the customer's mouth
    eng::Ref<eng::Animator> ropeAnimator;
    int score = 100;                                 // below 50 the customer pukes
    std::vector<std::string> candies;                // the candy ids used, for the emitters
};

struct EndingSwapResult {
    eng::Ref<Ending> ending; // set once the ending holds the bottle; none when it could not
};

// Below this score the customer pukes instead of taking a photo.
inline constexpr int kPukeBelow = 50;
inline bool EndingPukes(int score) { return score < kPukeBelow; }

// Whether a swap can run now: the ending scene is built in and a customer is chosen.
bool EndingAvailable();

// The swap, as a routine to await from the stage's own routine (parameters by value).
eng::Coroutine SwapToEnding(EndingSwap swap, std::shared_ptr<EndingSwapResult> result);

} // namespace Tessary::HyperCasual::Glacimel
