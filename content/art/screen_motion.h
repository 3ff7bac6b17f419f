// Two small interface helpers for the authored scenes.
//
//   ScreenAnchor  keeps a rect transform over a point of the 3D scene (a speech bubble)
//   PopIn         scales an element in with a slight overshoot each time it is shown
#pragma once

#include "engine/core/core.h"

namespace Tessary::Content::Art {

// Places its rect transform (anchored at the canvas's bottom-left) at the main camera's
// screen point of target + worldOffset, plus screenOffset in canvas units, every frame.
class ScreenAnchor : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> target;
    eng::Vector3 worldOffset{0.0f};
    eng::Vector2 screenOffset{0.0f};

    // Places it now (also runs every LateUpdate).
    void Place();

protected:
    void OnEnable() override { Place(); }
    void LateUpdate() override { Place(); }
};

// From `from` of its size to full size over `seconds` of unscaled time, overshooting a
// little (ART: popups scale 0.9 → 1.0 over 0.25 s).
class PopIn : public eng::Behaviour {
public:
    float from = 0.85f;
    float seconds = 0.25f;

protected:
    void OnEnable() override;
    void Update() override;

private:
    float t_ = 0.0f;
};

} // namespace Tessary::Content::Art
