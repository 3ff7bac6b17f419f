// Animation curves (Hermite keyframes) and easing functions for interface motion.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace eng {

// One key of a curve. Tangents are slopes (value per second of curve time); an infinite
// tangent on either side of a segment makes that segment a step holding the left value.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;  // slope arriving at this key
    float outTangent = 0.0f; // slope leaving this key
};

// A cubic Hermite curve through keys sorted by time. Outside the key range it holds the
// first/last value (clamped). An empty curve evaluates to 0; one key gives its value.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (equal times keep the later one).
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // The default ease-in-out: zero tangents at both ends (smoothstep from v0 to v1).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1 (and, clamped, everywhere).
    static AnimationCurve Constant(float t0, float t1, float v);

    // Value at time t; clamped outside the keys; a NaN time reads as the first key.
    float Evaluate(float t) const;

    // Inserts a key keeping time order. Returns its index, or -1 when a key already sits
    // at exactly that time (the curve is unchanged then).
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value);
    // Replaces key `index` (re-sorting if its time moved). Returns the new index, or -1 for
    // a bad index or a time already taken by another key.
    int MoveKey(int index, const Keyframe& key);
    // Removes key `index`; a bad index is ignored.
    void RemoveKey(int index);

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }

private:
    std::vector<Keyframe> keys_;
};

// The easing functions every tween can name.
enum class EaseType {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    SmoothStep, // Hermite 3t^2 - 2t^3: the same shape as AnimationCurve::EaseInOut
};

// Easing functions over t in 0..1 (t is clamped first), mapping 0 to 0 and 1 to 1. Back
// and elastic leave 0..1 in between on purpose: that is the overshoot.
namespace Ease {
inline constexpr float kBackOvershoot = 1.70158f; // the classic ~10 % overshoot

float InQuad(float t);
float OutQuad(float t);
float InOutQuad(float t);
float InCubic(float t);
float OutCubic(float t);
float InOutCubic(float t);
// Pulls back before leaving (In), overshoots before settling (Out): popups 0.9 → 1.0.
float InBack(float t, float overshoot = kBackOvershoot);
float OutBack(float t, float overshoot = kBackOvershoot);
float InOutBack(float t, float overshoot = kBackOvershoot);
// Springs with a decaying oscillation; period as a fraction of the whole motion.
float InElastic(float t, float period = 0.3f);
float OutElastic(float t, float period = 0.3f);
float InOutElastic(float t, float period = 0.45f);
float SmoothStep(float t);
// Any of the above by name, with default overshoot and period.
float Evaluate(EaseType type, float t);
// from + (to - from) * ease(t): a tween's value at fraction t.
float Tween(EaseType type, float from, float to, float t);
} // namespace Ease

} // namespace eng
