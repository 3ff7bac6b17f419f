/*
 * Builds the particle module's constant, random, curve and gradient values and reads them back.
 * The factories set a mode and the fields it needs, and Evaluate switches on that mode to pick
 * between normalised time t and a random01 given by the caller. Nothing here draws random numbers
 * or keeps state between calls, so the same inputs give the same value. Gradient keys go through
 * FillSorted when set, because Locate, used when reading, relies on them being in time order.
 */
#include "engine/particles/particle_types.h"

#include <algorithm>

namespace eng {

// ---------------------------------------------------------------- MinMaxCurve

MinMaxCurve MinMaxCurve::Between(float a, float b) {
    MinMaxCurve c;
    c.mode = CurveMode::TwoConstants;
    c.constantMin = a;
    c.constantMax = b;
    return c;
}

MinMaxCurve MinMaxCurve::FromCurve(AnimationCurve curve, float multiplier) {
    MinMaxCurve c;
    c.mode = CurveMode::Curve;
    c.curveMin = std::move(curve);
    c.multiplier = multiplier;
    return c;
}

MinMaxCurve MinMaxCurve::BetweenCurves(AnimationCurve a, AnimationCurve b, float multiplier) {
    MinMaxCurve c;
    c.mode = CurveMode::TwoCurves;
    c.curveMin = std::move(a);
    c.curveMax = std::move(b);
    c.multiplier = multiplier;
    return c;
}

// Constants ignore t, and plain curves ignore random01. Between(3, 5) with random01 0.25 gives 3 +
// 2 × 0.25 = 3.5. random01 is not clamped, so the caller must keep it within 0..1 to stay between
// the ends.
float MinMaxCurve::Evaluate(float t, float random01) const {
    switch (mode) {
    case CurveMode::Constant: return constantMin;
    case CurveMode::TwoConstants: return constantMin + (constantMax - constantMin) * random01;
    case CurveMode::Curve: return curveMin.Evaluate(t) * multiplier;
    case CurveMode::TwoCurves: {
        float a = curveMin.Evaluate(t);
        float b = curveMax.Evaluate(t);
        // One random01 blends both curves, so a caller that passes the same number at every t
        // follows one steady path between them.
        return (a + (b - a) * random01) * multiplier;
    }
    }
    return constantMin;
}

float MinMaxCurve::MaxValue() const {
    auto curveMax = [](const AnimationCurve& c) {
        // A curve with no keys counts as 0, and returning here keeps c[0] from being read.
        if (c.length() == 0) return 0.0f;
        // Starting from the first key instead of 0 keeps the result negative for a curve whose
        // keys are all negative.
        float m = c[0].value;
        for (const Keyframe& k : c.keys()) m = std::max(m, k.value);
        return m;
    };
    switch (mode) {
    case CurveMode::Constant: return constantMin;
    case CurveMode::TwoConstants: return std::max(constantMin, constantMax);
    case CurveMode::Curve: return curveMax(curveMin) * multiplier;
    // The lambda hides the member of the same name, hence this-> for the second curve.
    case CurveMode::TwoCurves: return std::max(curveMax(curveMin), curveMax(this->curveMax)) * multiplier;
    }
    return constantMin;
}

// ---------------------------------------------------------------- ColorGradient

namespace {

template <class Key, size_t N>
int FillSorted(std::array<Key, N>& dst, std::initializer_list<Key> keys) {
    // Keys are cut to the first N in list order before sorting, so a ninth key is dropped even if
    // its time is the earliest. Slots from n on keep their old contents; the returned count is
    // what hides them.
    int n = 0;
    for (const Key& k : keys) {
        if (n >= static_cast<int>(N)) break;
        dst[static_cast<size_t>(n++)] = k;
    }
    // Stable, so keys sharing a time stay in the order given, which decides the direction of a
    // hard step.
    std::stable_sort(dst.begin(), dst.begin() + n, [](const Key& a, const Key& b) { return a.time < b.time; });
    return n;
}

// Index of the segment holding t and the blend inside it.
template <class Key>
void Locate(const Key* keys, int n, float t, int& i, float& f) {
    // Needs n of at least 1. At or beyond either end f is 0, which tells the caller to read key i
    // alone; at the last key there is no i + 1.
    if (t <= keys[0].time) {
        i = 0;
        f = 0.0f;
        return;
    }
    if (t >= keys[n - 1].time) {
        i = n - 1;
        f = 0.0f;
        return;
    }
    // With keys at 0, 0.25 and 1, t = 0.4 stops at i = 1 with f = 0.15 / 0.75 = 0.2. For two keys
    // at one time, t equal to it yields the first key's value and any later t starts from the
    // second.
    i = 0;
    while (i + 1 < n && keys[i + 1].time < t) ++i;
    float span = keys[i + 1].time - keys[i].time;
    f = span > 0.0f ? (t - keys[i].time) / span : 0.0f;
}

} // namespace

ColorGradient::ColorGradient(std::initializer_list<ColorKey> colors, std::initializer_list<AlphaKey> alphas) {
    colorCount_ = FillSorted(colors_, colors);
    alphaCount_ = FillSorted(alphas_, alphas);
}

ColorGradient ColorGradient::Linear(Color a, Color b) {
    return ColorGradient({{0.0f, a}, {1.0f, b}}, {{0.0f, a.a}, {1.0f, b.a}});
}

ColorGradient ColorGradient::Fade(Color color, float fadeIn, float fadeOut) {
    fadeIn = Mathf::Clamp01(fadeIn);
    fadeOut = Mathf::Clamp01(fadeOut);
    // Overlapping fades would put the keys out of order. Fade in 0.7 and fade out 0.6 give
    // max(0.7, 0.4) = 0.7, so full alpha is reached for a single instant.
    float outStart = std::max(fadeIn, 1.0f - fadeOut);
    return ColorGradient({{0.0f, color}},
                         {{0.0f, fadeIn > 0.0f ? 0.0f : color.a},
                          {fadeIn, color.a},
                          {outStart, color.a},
                          {1.0f, fadeOut > 0.0f ? 0.0f : color.a}});
}

// Replaces the whole list; an empty one sets the count to 0, which Evaluate reads as white.
void ColorGradient::SetColorKeys(std::initializer_list<ColorKey> keys) { colorCount_ = FillSorted(colors_, keys); }
void ColorGradient::SetAlphaKeys(std::initializer_list<AlphaKey> keys) { alphaCount_ = FillSorted(alphas_, keys); }

// Colour and alpha have separate key lists, so each is located on its own and i and f are reused
// for the second lookup.
Color ColorGradient::Evaluate(float t) const {
    Color out = Color::White();
    int i = 0;
    float f = 0.0f;
    if (colorCount_ > 0) {
        Locate(colors_.data(), colorCount_, t, i, f);
        const Color& a = colors_[static_cast<size_t>(i)].color;
        if (f > 0.0f) {
            const Color& b = colors_[static_cast<size_t>(i + 1)].color;
            out = Color(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1.0f);
        } else {
            out = Color(a.r, a.g, a.b, 1.0f);
        }
    }
    if (alphaCount_ > 0) {
        Locate(alphas_.data(), alphaCount_, t, i, f);
        float a = alphas_[static_cast<size_t>(i)].alpha;
        if (f > 0.0f) a += (alphas_[static_cast<size_t>(i + 1)].alpha - a) * f;
        out.a = a;
    }
    return out;
}

// ---------------------------------------------------------------- MinMaxGradient

MinMaxGradient MinMaxGradient::Between(Color a, Color b) {
    MinMaxGradient g;
    g.mode = GradientMode::TwoColors;
    g.colorMin = a;
    g.colorMax = b;
    return g;
}

MinMaxGradient MinMaxGradient::FromGradient(const ColorGradient& gradient) {
    MinMaxGradient g;
    g.mode = GradientMode::Gradient;
    g.gradient = gradient;
    return g;
}

MinMaxGradient MinMaxGradient::RandomFrom(const ColorGradient& gradient) {
    MinMaxGradient g;
    g.mode = GradientMode::RandomColor;
    g.gradient = gradient;
    return g;
}

// Gradient and RandomColor read the same stored gradient and differ only in whether t or random01
// is the position.
Color MinMaxGradient::Evaluate(float t, float random01) const {
    switch (mode) {
    case GradientMode::Color: return colorMin;
    case GradientMode::TwoColors: return Color::Lerp(colorMin, colorMax, random01);
    case GradientMode::Gradient: return gradient.Evaluate(t);
    case GradientMode::RandomColor: return gradient.Evaluate(random01);
    }
    return colorMin;
}

} // namespace eng
