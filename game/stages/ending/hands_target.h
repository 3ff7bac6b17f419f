// HandsTarget: one hand of the customer reaching for a target (the bottle's hand anchor).
// It sits on the customer's animator object and runs after the animator in the frame
// (components update in creation order; the customer adds it after its animator): a
// two-bone reach turns the shoulder and the elbow so the hand meets the target, bending
// towards hintTarget when set, blended over the animated pose by the factor (0: the
// animation alone). A rig without an elbow aims its one arm joint at the target instead.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

enum class HandType { Left = 0, Right = 1 };

class HandsTarget : public eng::Behaviour {
public:
    HandType _hand = HandType::Left;
    float _factor = 1.0f;
    // The arm's joints as the rig authors them: shoulder, elbow (may be absent) and the
    // hand's centre (a point the last bone ends at).
    eng::Ref<eng::Transform> _shoulder;
    eng::Ref<eng::Transform> _elbow;
    eng::Ref<eng::Transform> _handEnd;

    eng::Ref<eng::Transform> target;
    eng::Ref<eng::Transform> hintTarget;

    HandType Hand() const { return _hand; }
    float factor() const { return _factor; }
    void SetFactor(float factor) { _factor = factor; }

    // Applies the reach now (the frame's LateUpdate does this).
    void Solve();

protected:
    void LateUpdate() override { Solve(); }
};

} // namespace Tessary::HyperCasual::Glacimel
