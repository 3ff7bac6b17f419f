// Random variety for scenes.
//
//   RandomObject  at creation shows one of its options, chosen at random, and hides the rest
//   RandomAction  an animator-state behaviour: entering the state picks a random action
//                 number into an integer parameter, leaving it sets the parameter back to 0
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/core.h"

namespace Tessary::HyperCasual::Gameplay {

class RandomObject : public eng::Behaviour {
public:
    std::vector<eng::Ref<eng::GameObject>> _options;

protected:
    void Awake() override;
};

// Attached to a state of a controller (AttachTo), not to an object. A controller shared by
// several animators shares the behaviour too: it keeps no per-animator state.
class RandomAction {
public:
    static constexpr int DoSomething = eng::AnimatorHash("DoSomething");

    int _maxAction = 2;
    std::string _actionName = "Action";
    int _actionId = -1; // the parameter id, converted from _actionName at first use

    // Sets _actionName to a random integer in 1.._maxAction and resets "DoSomething".
    void OnStateEnter(eng::Animator& animator);
    // Sets _actionName back to 0.
    void OnStateExit(eng::Animator& animator);

    // Wires the behaviour into the state's enter and exit, keeping any callbacks the state
    // already had (they run first).
    static void AttachTo(eng::AnimatorState& state, std::shared_ptr<RandomAction> action);

private:
    int ActionId();
};

} // namespace Tessary::HyperCasual::Gameplay
