// Small vector helpers of the customers' rigs: directions that stay finite, and the
// two-bone reach that points an arm (shoulder, elbow, hand) at a target.
//
// Index
//   kDirectionEpsilon   below this length a vector has no direction
//   SafeNormalize       v / |v|, or zero for a (near) zero vector: never NaN
//   FromToRotation      the shortest rotation taking one direction onto another
//   TwoBoneReach        elbow and hand positions that bring the hand to a target
#pragma once

#include "engine/math/math.h"

namespace Tessary::HyperCasual::Glacimel {

inline constexpr float kDirectionEpsilon = 1e-5f;

eng::Vector2 SafeNormalize(eng::Vector2 v);
eng::Vector3 SafeNormalize(eng::Vector3 v);

// Identity when either vector has no direction; a half turn for opposite ones.
eng::Quaternion FromToRotation(eng::Vector3 from, eng::Vector3 to);

struct TwoBonePose {
    eng::Vector3 elbow{0.0f};
    eng::Vector3 hand{0.0f};
    bool reached = false; // the hand is at the target (within reach)
};

// Solves the arm root → elbow (upper long) → hand (lower long) for `target`. Within reach
// the hand lands on the target and the elbow bends towards `hint` (a point the elbow
// should point at, e.g. behind and below the shoulder); beyond reach the arm lies straight
// along the line to the target, the hand as near it as the bones allow. A target closer
// than |upper − lower| folds the arm as far as it goes. Degenerate inputs (the target on
// the root, the hint on the line) fall back to a fixed bend plane instead of NaN.
TwoBonePose TwoBoneReach(eng::Vector3 root, float upper, float lower, eng::Vector3 target, eng::Vector3 hint);

} // namespace Tessary::HyperCasual::Glacimel
