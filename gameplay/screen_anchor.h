// ScreenAnchor: holds an object at a fixed point of the screen, a set distance in front of
// a camera (a prop that must stay in a corner whatever the window's shape).
#pragma once

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/rect_transform.h"

namespace Tessary::HyperCasual::Gameplay {

class ScreenAnchor : public eng::Behaviour {
public:
    enum class UpdateType { Start = 0, Update = 1 };
    enum class AnchorType {
        None = 0, Center = 1, Top = 2, Bottom = 3, Left = 4, Right = 5,
        TopRight = 6, TopLeft = 7, BottomRight = 8, BottomLeft = 9, Target = 10
    };

    // The camera to anchor to; unset: the main camera, else any camera.
    eng::Ref<eng::SceneCamera> _camera;
    float _distance = 10.0f;
    UpdateType _updateType = UpdateType::Start;
    AnchorType _anchorType = AnchorType::None;
    // Target: this rectangle's anchored position is the screen point (pixels).
    eng::Ref<eng::ui::RectTransform> _target;
    eng::Ref<eng::Transform> _transform;

    // The viewport point (0..1, y up) of an anchor; None and Target have none (false).
    static bool ViewportPoint(AnchorType anchor, eng::Vector2& out);
    // Moves the object onto the ray through the anchor's screen point, _distance from
    // the camera. Nothing for None or without a camera.
    void Place();

protected:
    void Awake() override { SetUp(); }
    void Start() override;
    void Update() override;

private:
    // Finds the camera and the transform; without a camera the component disables itself.
    void SetUp();
};

} // namespace Tessary::HyperCasual::Gameplay
