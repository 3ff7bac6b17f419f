/*
 * Turns one driving value into weights for a mesh's blend shapes. UpdateValue passes the value
 * through the curve, asks WeightFor for each shape's share and writes the same weights to its own
 * renderer and the followers.
 */
#include "game/bottle/blendshape_driver.h"

#include <algorithm>

namespace Tessary::HyperCasual::Glacimel {

float BlendshapeDriver::WeightFor(int k, int n, float a) {
    if (n <= 0) return 0.0f;
    const float width = 1.0f / static_cast<float>(n);
    float lower = 0.0f, upper = width;
    int i = 0;
    // The small slack keeps a = 1 inside the last span despite rounding of the sum.
    while (a > upper + 1e-6f && i < n) {
        lower = upper;
        upper += width;
        ++i;
    }
    // With n = 4 and a = 0.375 the loop stops at i = 1 with the span 0.25 to 0.5, so f is 0.5 and
    // shapes 0 and 1 each get 50.
    const float f = std::clamp((a - lower) / (upper - lower), 0.0f, 1.0f);
    if (k == i - 1) return 100.0f * (1.0f - f);
    if (k == i) return 100.0f * f;
    return 0.0f;
}

void BlendshapeDriver::Find() {
    // The lookup runs once, from Awake or the first UpdateValue, whichever comes first.
    if (_found) return;
    _found = true;
    _renderer = GetComponent<eng::SkinnedMeshRenderer>();
    if (_renderer)
        if (eng::Renderer* r = eng::Renderer::Current()) _blendCount = r->BlendShapeCount(_renderer->mesh);
}

void BlendshapeDriver::UpdateValue(float val) {
    Find();
    _input = val;
    const float a = _curve.Evaluate(val);
    _val = a;
    if (!_renderer || _blendCount <= 0) return;
    for (int k = 0; k < _blendCount; ++k) {
        const float w = WeightFor(k, _blendCount, a);
        _renderer->SetBlendShapeWeight(k, w);
        for (auto& f : _followers)
            if (f) f->SetBlendShapeWeight(k, w);
    }
}

} // namespace Tessary::HyperCasual::Glacimel
