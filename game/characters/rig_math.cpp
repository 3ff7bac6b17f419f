#include "game/characters/rig_math.h"

#include <algorithm>
#include <cmath>

namespace Tessary::HyperCasual::Glacimel {

eng::Vector2 SafeNormalize(eng::Vector2 v) {
    const float len = glm::length(v);
    return len > kDirectionEpsilon ? v / len : eng::Vector2(0.0f);
}

eng::Vector3 SafeNormalize(eng::Vector3 v) {
    const float len = glm::length(v);
    return len > kDirectionEpsilon ? v / len : eng::Vector3(0.0f);
}

eng::Quaternion FromToRotation(eng::Vector3 from, eng::Vector3 to) {
    const eng::Vector3 a = SafeNormalize(from), b = SafeNormalize(to);
    if (glm::length(a) < 0.5f || glm::length(b) < 0.5f) return {1.0f, 0.0f, 0.0f, 0.0f};
    const float d = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    if (d < -0.9999f) {
        eng::Vector3 axis = SafeNormalize(glm::cross(a, eng::Vector3(1.0f, 0.0f, 0.0f)));
        if (glm::length(axis) < 0.5f) axis = SafeNormalize(glm::cross(a, eng::Vector3(0.0f, 1.0f, 0.0f)));
        return glm::angleAxis(3.14159265f, axis);
    }
    const eng::Vector3 c = glm::cross(a, b);
    return glm::normalize(eng::Quaternion(1.0f + d, c.x, c.y, c.z));
}

namespace {

// A unit vector perpendicular to `axis` (unit), taken from `preferred` where it is not
// parallel to the axis.
eng::Vector3 Perpendicular(eng::Vector3 axis, eng::Vector3 preferred) {
    for (eng::Vector3 p : {preferred, eng::Vector3(0.0f, -1.0f, 0.0f), eng::Vector3(0.0f, 0.0f, 1.0f)}) {
        const eng::Vector3 n = SafeNormalize(p - axis * glm::dot(p, axis));
        if (glm::length(n) > 0.5f) return n;
    }
    return {1.0f, 0.0f, 0.0f};
}

} // namespace

TwoBonePose TwoBoneReach(eng::Vector3 root, float upper, float lower, eng::Vector3 target, eng::Vector3 hint) {
    upper = std::max(0.0f, upper);
    lower = std::max(0.0f, lower);
    const float reach = upper + lower;
    eng::Vector3 axis = SafeNormalize(target - root);
    if (glm::length(axis) < 0.5f) axis = {0.0f, -1.0f, 0.0f}; // target on the shoulder: hang down
    const float dist = glm::length(target - root);
    const float minReach = std::fabs(upper - lower);
    // The distance the hand ends at: the target's, clamped to what the bones can span.
    const float d = std::clamp(dist, minReach, reach);
    const eng::Vector3 bend = Perpendicular(axis, hint - root);

    TwoBonePose pose;
    if (d <= 0.0f) {
        pose.elbow = root + bend * upper;
        pose.hand = root;
    } else {
        // Law of cosines: the elbow's distance along the axis and off it.
        const float along = (upper * upper - lower * lower + d * d) / (2.0f * d);
        const float off = std::sqrt(std::max(0.0f, upper * upper - along * along));
        pose.elbow = root + axis * along + bend * off;
        pose.hand = root + axis * d;
    }
    pose.reached = dist <= reach + 1e-4f && dist >= minReach - 1e-4f;
    return pose;
}

} // namespace Tessary::HyperCasual::Glacimel
