/*
 * Varies a scene by active flags set once, or by an animator parameter set through state
 * callbacks.
 */
#include "gameplay/random_helpers.h"

#include <algorithm>

namespace Tessary::HyperCasual::Gameplay {

void RandomObject::Awake() {
    // Nothing to choose from: every object keeps its state.
    if (_options.empty()) return;
    const int chosen = eng::Random::Range(0, static_cast<int>(_options.size()));
    // A null entry can be the one chosen; then every other option is hidden and nothing shows.
    for (int i = 0; i < static_cast<int>(_options.size()); ++i)
        if (eng::GameObject* option = _options[static_cast<size_t>(i)]) option->SetActive(i == chosen);
}

int RandomAction::ActionId() {
    // −1 means not converted yet; changing _actionName after the first use has no effect.
    if (_actionId == -1) _actionId = eng::Animator::StringToHash(_actionName);
    return _actionId;
}

void RandomAction::OnStateEnter(eng::Animator& animator) {
    // The upper bound is exclusive, hence the + 1: _maxAction 2 gives 1 or 2, and 0 or less always
    // gives 1.
    animator.SetInteger(ActionId(), eng::Random::Range(1, std::max(1, _maxAction) + 1));
    animator.ResetTrigger(DoSomething);
}

void RandomAction::OnStateExit(eng::Animator& animator) { animator.SetInteger(ActionId(), 0); }

void RandomAction::AttachTo(eng::AnimatorState& state, std::shared_ptr<RandomAction> action) {
    if (!action) return;
    // The old callbacks are moved into the new ones, so attaching twice chains both actions in the
    // order attached.
    auto enter = std::move(state.onEnter);
    auto exit = std::move(state.onExit);
    state.onEnter = [enter = std::move(enter), action](eng::Animator& a) {
        if (enter) enter(a);
        action->OnStateEnter(a);
    };
    state.onExit = [exit = std::move(exit), action](eng::Animator& a) {
        if (exit) exit(a);
        action->OnStateExit(a);
    };
}

} // namespace Tessary::HyperCasual::Gameplay
