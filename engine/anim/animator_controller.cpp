// Building clips and controllers (plain data; the animator resolves names when bound).
#include <algorithm>

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/core/debug.h"

namespace eng {

// A null fn leaves sample empty; wrapping it anyway would yield a sample that tests as set but
// throws std::bad_function_call when called. The wrapper drops the weight, so a function given
// this way cannot scale its effect when clips blend.
AnimationClip::AnimationClip(float lengthSeconds, bool loops, std::function<void(float)> fn)
    : length(lengthSeconds), loop(loops) {
    if (fn)
        sample = [fn = std::move(fn)](float normalizedTime, float /*weight*/) { fn(normalizedTime); };
}

AnimationClip::AnimationClip(float lengthSeconds, bool loops, std::function<void(float, float)> fn)
    : length(lengthSeconds), loop(loops), sample(std::move(fn)) {}

// Adapts a callback without arguments to the Animator& form, then hands over to the other
// overload, which does the insertion. An empty callback stays empty through the conversion, and
// its event is still added.
AnimationClip& AnimationClip::AddEvent(float seconds, std::function<void()> callback) {
    std::function<void(Animator&)> wrapped;
    if (callback)
        wrapped = [callback = std::move(callback)](Animator&) { callback(); };
    return AddEvent(seconds, std::move(wrapped));
}

AnimationClip& AnimationClip::AddEvent(float seconds, std::function<void(Animator&)> callback) {
    // Events with equal times keep the order they were added in.
    auto at = std::upper_bound(events.begin(), events.end(), seconds,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    // Inserting before the first strictly later event keeps the list sorted, which the next binary
    // search depends on. With events at 0.2, 0.5 and 0.9, a new one at 0.5 lands at index 2.
    events.insert(at, AnimationEvent{seconds, std::move(callback)});
    return *this;
}

// Adding a name again replaces its type and default in place, so an index returned earlier still
// refers to that parameter.
int AnimatorController::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
    // Hashed first because name is moved from in both branches below.
    const int hash = AnimatorHash(name);
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) {
            parameters_[i] = AnimatorParameter{std::move(name), type, defaultValue, hash};
            return static_cast<int>(i);
        }
    }
    parameters_.push_back(AnimatorParameter{std::move(name), type, defaultValue, hash});
    return static_cast<int>(parameters_.size() - 1);
}

int AnimatorController::AddLayer(std::string name, float defaultWeight) {
    AnimatorLayer layer;
    layer.name = std::move(name);
    layer.defaultWeight = defaultWeight;
    layers_.push_back(std::move(layer));
    return static_cast<int>(layers_.size() - 1);
}

// Finds a layer for the building methods and creates what is absent, so they always get one to
// write to. On an empty controller, layer 0 quietly becomes "Base Layer", while layer 2 logs an
// error and adds "Layer 1" and "Layer 2" behind it. A negative index logs too, then falls back to
// layer 0.
AnimatorLayer& AnimatorController::LayerAt(int layer) {
    if (layers_.empty())
        AddLayer("Base Layer");
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        // A builder bug; keep the data rather than drop it, but say so.
        Debug::LogError(
            fmt::format("AnimatorController: layer {} does not exist; adding layers up to it", layer));
        while (static_cast<int>(layers_.size()) <= std::max(layer, 0))
            AddLayer(fmt::format("Layer {}", layers_.size()));
        return layers_[static_cast<size_t>(std::max(layer, 0))];
    }
    return layers_[static_cast<size_t>(layer)];
}

int AnimatorController::AddState(AnimatorState state, int layer) {
    AnimatorLayer& l = LayerAt(layer);
    l.states.push_back(std::move(state));
    return static_cast<int>(l.states.size() - 1);
}

// The name is stored without a lookup, so the default may be set before its state is added.
void AnimatorController::SetDefaultState(std::string name, int layer) {
    LayerAt(layer).defaultState = std::move(name);
}

// The source state must already be in the layer, and the first one with that name takes the
// transition. The layer itself may be created by LayerAt even when this returns false.
bool AnimatorController::AddTransition(std::string_view from, AnimatorTransition transition, int layer) {
    AnimatorLayer& l = LayerAt(layer);
    for (AnimatorState& s : l.states) {
        if (s.name == from) {
            s.transitions.push_back(std::move(transition));
            return true;
        }
    }
    Debug::LogError(
        fmt::format("AnimatorController: no state '{}' in layer '{}' for a transition", from, l.name));
    return false;
}

void AnimatorController::AddAnyStateTransition(AnimatorTransition transition, int layer) {
    LayerAt(layer).anyStateTransitions.push_back(std::move(transition));
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    // Two zero hashes match nothing, not even a name that itself hashes to 0.
    if (nameHash == 0 && fullPathHash == 0)
        return false;
    const int h = AnimatorHash(name);
    return h == nameHash || h == fullPathHash;
}

} // namespace eng
