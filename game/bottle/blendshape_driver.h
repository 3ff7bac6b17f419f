// BlendshapeDriver: the bonus bottle's morph. A driving value 0..1 goes through a curve
// to a morph position that crossfades the mesh's blend shapes in turn: shape 0 fades in
// over the first 1/n, then each later span fades the previous shape out and the next in.
#pragma once

#include <vector>

#include "engine/anim/curve.h"
#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

class BlendshapeDriver : public eng::Behaviour {
public:
    // Authored: maps the driving value to the morph position.
    eng::AnimationCurve _curve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // Other renderers with the same blend shapes that follow the weights (the glass
    // around a morphing filling).
    std::vector<eng::Ref<eng::SkinnedMeshRenderer>> _followers;

    // Drives the morph: the curve at val, crossfaded over the blend shapes. Without a
    // renderer or without blend shapes only the values are kept.
    void UpdateValue(float val);
    // The last morph position (the curve's output).
    float GetValue() const { return _val; }
    // The last driving value (the curve's input).
    float GetInput() const { return _input; }
    int BlendCount() const { return _blendCount; }

    // Weight of blend shape k (0..100) for morph position a over n shapes.
    static float WeightFor(int k, int n, float a);

protected:
    void Awake() override { Find(); }

private:
    void Find();

    eng::Ref<eng::SkinnedMeshRenderer> _renderer;
    int _blendCount = 0;
    bool _found = false;
    float _val = 0.0f;
    float _input = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
