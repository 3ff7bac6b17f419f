/*
 * Turns an anchor into a screen point, casts the camera's ray through it and sets the object down
 * _distance along that ray. SetUp finds the transform and camera that Place depends on, so Awake
 * runs it before Start places the object once. In Update mode the object is placed again on later
 * frames, which follows a moving camera or a resized window.
 */
#include "gameplay/screen_anchor.h"

namespace Tessary::HyperCasual::Gameplay {

bool ScreenAnchor::ViewportPoint(AnchorType anchor, eng::Vector2& out) {
    switch (anchor) {
    case AnchorType::Center: out = {0.5f, 0.5f}; return true;
    case AnchorType::Top: out = {0.5f, 1.0f}; return true;
    case AnchorType::Bottom: out = {0.5f, 0.0f}; return true;
    case AnchorType::Left: out = {0.0f, 0.5f}; return true;
    case AnchorType::Right: out = {1.0f, 0.5f}; return true;
    case AnchorType::TopRight: out = {1.0f, 1.0f}; return true;
    case AnchorType::TopLeft: out = {0.0f, 1.0f}; return true;
    case AnchorType::BottomRight: out = {1.0f, 0.0f}; return true;
    case AnchorType::BottomLeft: out = {0.0f, 0.0f}; return true;
    case AnchorType::None:
    case AnchorType::Target: break;
    }
    return false;
}

// References already filled are left alone, so a repeat call from Update looks only for what is
// missing.
void ScreenAnchor::SetUp() {
    if (!_transform) _transform = transform();
    if (!_camera) _camera = eng::SceneCamera::main();
    if (!_camera) _camera = eng::FindObjectOfType<eng::SceneCamera>(true);
    if (!_camera) SetEnabled(false);
}

void ScreenAnchor::Start() {
    if (_anchorType != AnchorType::None) Place();
}

void ScreenAnchor::Update() {
    if (_updateType != UpdateType::Update) return;
    if (!_camera || !_transform) SetUp();
    Place();
}

void ScreenAnchor::Place() {
    if (_anchorType == AnchorType::None || !_camera || !_transform) return;
    eng::Vector2 screen{0.0f};
    eng::Vector2 viewport{0.0f};
    if (_anchorType == AnchorType::Target) {
        // A Target anchor without its rectangle leaves the object where it is.
        if (!_target) return;
        screen = _target->anchoredPosition();
    } else if (ViewportPoint(_anchorType, viewport)) {
        // On a 1080 by 1920 screen, TopRight (1, 1) gives (1080, 1920) and Center gives (540,
        // 960).
        screen = viewport * eng::RenderSystem::screenSize();
    }
    eng::Vector3 origin{0.0f}, direction{0.0f, 0.0f, 1.0f};
    _camera->ScreenPointToRay(screen, origin, direction);
    // A perspective ray starts at the camera itself, so the distance is from the camera;
    // an orthographic one starts on the camera's plane.
    if (!_camera->settings.orthographic) origin = _camera->transform()->position();
    _transform->SetPosition(origin + direction * _distance);
}

} // namespace Tessary::HyperCasual::Gameplay
