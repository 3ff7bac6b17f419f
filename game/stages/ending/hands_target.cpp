#include "game/stages/ending/hands_target.h"

#include <algorithm>
#include <cmath>

#include "game/characters/rig_math.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// Turns `joint` (world) so that the point `tip` moves towards `goal`, by `weight`.
void Aim(eng::Transform* joint, eng::Vector3 tip, eng::Vector3 goal, float weight) {
    const eng::Vector3 pivot = joint->position();
    const eng::Quaternion turn = FromToRotation(tip - pivot, goal - pivot);
    const eng::Quaternion current = joint->rotation();
    joint->SetRotation(glm::slerp(current, turn * current, weight));
}

} // namespace

void HandsTarget::Solve() {
    if (!target || _factor <= 0.0f || !_shoulder || !_handEnd) return;
    const float weight = std::min(1.0f, _factor);
    const eng::Vector3 goal = target->position();
    if (!_elbow) {
        Aim(_shoulder.get(), _handEnd->position(), goal, weight);
        return;
    }
    const eng::Vector3 root = _shoulder->position();
    const float upper = glm::length(_elbow->position() - root);
    const float lower = glm::length(_handEnd->position() - _elbow->position());
    // Without a hint the elbow keeps bending the way the animation bends it.
    const eng::Vector3 hint = hintTarget ? hintTarget->position() : _elbow->position();
    const TwoBonePose pose = TwoBoneReach(root, upper, lower, goal, hint);
    Aim(_shoulder.get(), _elbow->position(), pose.elbow, weight);
    Aim(_elbow.get(), _handEnd->position(), pose.hand, weight);
}

} // namespace Tessary::HyperCasual::Glacimel
