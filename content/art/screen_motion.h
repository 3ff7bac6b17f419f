// Two small interface helpers for the authored scenes.
//
//   BubbleAnchor  keeps a rect transform over a point of the 3D scene (a speech bubble)
//   PopIn         scales an element in with a slight overshoot each time it is shown
//   OrientationPlacement  moves an element to its landscape place on a wide window
#pragma once

#include "engine/core/core.h"

namespace Tessary::Content::Art {

// Places its rect transform (anchored at the canvas's bottom-left) at the main camera's
// screen point of target + worldOffset, plus screenOffset in canvas units, every frame.
class BubbleAnchor : public eng::Behaviour {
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
// little (ART: popups scale 0.9 → 1.0 over 0.25 s). With `fade`, a canvas group on the
// same object fades in over the same time.
class PopIn : public eng::Behaviour {
public:
    float from = 0.85f;
    float seconds = 0.25f;
    bool fade = false;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void SetScale(float s);
    float t_ = 0.0f;
};

// An element's anchor and position on a portrait window and on a landscape one (wider
// than tall); applied whenever the window changes between the two.
class OrientationPlacement : public eng::Behaviour {
public:
    struct Place {
        eng::Vector2 anchor{0.5f, 0.0f};
        eng::Vector2 position{0.0f};
    };
    Place portrait, landscape;

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    void Apply();
    int applied_ = -1; // 0 portrait, 1 landscape
};

} // namespace Tessary::Content::Art
