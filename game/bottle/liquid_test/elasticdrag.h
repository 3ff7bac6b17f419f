// Elasticdrag: a liquid container dragged about with the mouse. Its movement drives the
// liquid's wobble ("_liquidAcceleration") and mixing ("_mixFac") globals, as a shaken
// bottle does; it trails the pointer by half its wobble. Needs a collider to be grabbed.
#pragma once

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/bottle/liquid_test/pointer_drag.h"

namespace Tessary::HyperCasual::Glacimel {

class Elasticdrag : public eng::Behaviour {
public:
    static inline const int Key_LiquidAcceleration = eng::PropertyToID("_liquidAcceleration");
    static inline const int Key_MixFactor = eng::PropertyToID("_mixFac");

    eng::Vector3 GetWobble() const { return _wobble; }
    float GetMixFactor() const { return _mixFactor; }

protected:
    void Awake() override;
    void Update() override;

private:
    PointerDrag _drag;
    float _screenDepth = 0.0f;
    eng::Vector3 _offset{0.0f};
    float _timer = 0.0f; // seconds, wrapping to 0 past 360
    eng::Vector3 _lastPosition{0.0f};
    eng::Vector3 _acceleration{0.0f};
    eng::Vector3 _wobble{0.0f};
    float _mixFactor = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
