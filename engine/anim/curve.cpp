/*
 * Evaluates keyframe curves and computes easing values. The curve constructors, AddKey and MoveKey
 * keep keys in strictly increasing time order, and Evaluate's binary search and its division by
 * the segment length rely on that. The easing functions hold no state and clamp their progress
 * first; Ease::Evaluate picks one by type and Tween stretches its result over a range.
 */
#include "engine/anim/curve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

using eng::Mathf::Clamp01;

namespace eng {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Sorts by time; of keys sharing a time the one given last wins.
void SortUnique(std::vector<Keyframe>& keys) {
    // The sort must be stable: equal times then stay in the order given, and overwriting
    // out.back() leaves the last. Keys (1, 5), (0, 2), (1, 7) become (0, 2), (1, 7).
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    std::vector<Keyframe> out;
    out.reserve(keys.size());
    for (const Keyframe& k : keys) {
        if (!out.empty() && out.back().time == k.time)
            out.back() = k;
        else
            out.push_back(k);
    }
    keys = std::move(out);
}

} // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {
    SortUnique(keys_);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    SortUnique(keys_);
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1)
        return AnimationCurve({Keyframe{t0, v1, 0.0f, 0.0f}});
    return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero in the slope, so the curve shrinks to one key holding the
    // end value.
    if (t0 == t1)
        return AnimationCurve({Keyframe{t0, v1, 0.0f, 0.0f}});
    const float slope = (v1 - v0) / (t1 - t0);
    // With both inner tangents equal to the slope, the cubic reduces to a straight line. The outer
    // tangents are never read, because Evaluate clamps beyond the end keys.
    return AnimationCurve({Keyframe{t0, v0, 0.0f, slope}, Keyframe{t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    if (t0 == t1)
        return AnimationCurve({Keyframe{t0, v, 0.0f, 0.0f}});
    return AnimationCurve({Keyframe{t0, v, 0.0f, 0.0f}, Keyframe{t1, v, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty())
        return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // Written so that NaN lands on the first key rather than propagating.
    if (!(t > first.time))
        return first.value;
    // Returning here keeps upper_bound from reaching end(), and the check above guarantees a key
    // before the one it finds.
    if (t >= last.time)
        return last.value;

    // The segment [a, b] with a.time <= t < b.time.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    const float dt = b.time - a.time;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return a.value; // stepped
    const float s = (t - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. Between
    // flat keys (0, 0) and (2, 10), t = 0.5 gives s = 0.25, h01 = 0.15625 and a value of 1.5625.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // The first key not earlier than the new one is both the insertion point and the only place an
    // equal time can sit.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
    if (it != keys_.end() && it->time == key.time)
        return -1;
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe{time, value, 0.0f, 0.0f});
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length())
        return -1;
    // Checked before the erase, so a refused move leaves the curve intact. The key's own time is
    // exempt, which allows changing just its value or tangents.
    for (int i = 0; i < length(); ++i)
        if (i != index && keys_[static_cast<size_t>(i)].time == key.time)
            return -1;
    keys_.erase(keys_.begin() + index);
    // Inserting afresh restores the order: with keys at 0, 1 and 2, moving key 0 to 1.5 returns
    // index 1.
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length())
        return;
    keys_.erase(keys_.begin() + index);
}

// ---------------------------------------------------------------- Ease

namespace Ease {

float InQuad(float t) {
    t = Clamp01(t);
    return t * t;
}

float OutQuad(float t) {
    t = Clamp01(t);
    // This is 1 - (1 - t)^2 multiplied out, the mirror of InQuad: 0.25 gives 0.4375.
    return t * (2.0f - t);
}

float InOutQuad(float t) {
    t = Clamp01(t);
    return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}

float InCubic(float t) {
    t = Clamp01(t);
    return t * t * t;
}

float OutCubic(float t) {
    // Shifting t to -1..0 lets the cube's flat part fall at the end; 0.5 gives -0.125 + 1 = 0.875.
    t = Clamp01(t) - 1.0f;
    return t * t * t + 1.0f;
}

float InOutCubic(float t) {
    t = Clamp01(t);
    if (t < 0.5f)
        return 4.0f * t * t * t;
    const float u = 2.0f * t - 2.0f;
    return 0.5f * u * u * u + 1.0f;
}

float InBack(float t, float overshoot) {
    t = Clamp01(t);
    // Negative while t is below overshoot / (overshoot + 1), about 0.63 at the default; that is
    // the pull back.
    return t * t * ((overshoot + 1.0f) * t - overshoot);
}

float OutBack(float t, float overshoot) {
    t = Clamp01(t) - 1.0f;
    return t * t * ((overshoot + 1.0f) * t + overshoot) + 1.0f;
}

float InOutBack(float t, float overshoot) {
    t = Clamp01(t);
    const float s = overshoot * 1.525f; // keeps the overshoot of each half like the one-sided ease
    if (t < 0.5f) {
        const float u = 2.0f * t;
        return 0.5f * (u * u * ((s + 1.0f) * u - s));
    }
    // u runs from -1 to 0 here, and both halves meet at 0.5.
    const float u = 2.0f * t - 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

float OutElastic(float t, float period) {
    t = Clamp01(t);
    // The decaying sine has not quite died out at t = 1, so the ends are returned exactly.
    if (t == 0.0f || t == 1.0f)
        return t;
    if (period <= 0.0f)
        period = 0.3f;
    // A quarter period's shift starts the sine at -1, which cancels the + 1 at t = 0.
    const float shift = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * (2.0f * kPi) / period) + 1.0f;
}

float InElastic(float t, float period) {
    // OutElastic run backwards and flipped, so the oscillation grows towards the end.
    return 1.0f - OutElastic(1.0f - Clamp01(t), period);
}

float InOutElastic(float t, float period) {
    t = Clamp01(t);
    // Each half plays a complete elastic ease at double speed and half height, joining at 0.5.
    if (t < 0.5f)
        return 0.5f * InElastic(2.0f * t, period);
    return 0.5f + 0.5f * OutElastic(2.0f * t - 1.0f, period);
}

float SmoothStep(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

float Evaluate(EaseType type, float t) {
    switch (type) {
    case EaseType::Linear:
        return Clamp01(t);
    case EaseType::InQuad:
        return InQuad(t);
    case EaseType::OutQuad:
        return OutQuad(t);
    case EaseType::InOutQuad:
        return InOutQuad(t);
    case EaseType::InCubic:
        return InCubic(t);
    case EaseType::OutCubic:
        return OutCubic(t);
    case EaseType::InOutCubic:
        return InOutCubic(t);
    case EaseType::InBack:
        return InBack(t);
    case EaseType::OutBack:
        return OutBack(t);
    case EaseType::InOutBack:
        return InOutBack(t);
    case EaseType::InElastic:
        return InElastic(t);
    case EaseType::OutElastic:
        return OutElastic(t);
    case EaseType::InOutElastic:
        return InOutElastic(t);
    case EaseType::SmoothStep:
        return SmoothStep(t);
    }
    // A value outside the enumerators eases linearly.
    return Clamp01(t);
}

float Tween(EaseType type, float from, float to, float t) {
    // The eased fraction is not clamped, so back and elastic types can pass from or to. OutQuad
    // from 10 to 20 at 0.5 gives 10 + 10 * 0.75 = 17.5.
    return from + (to - from) * Evaluate(type, t);
}

} // namespace Ease

} // namespace eng
