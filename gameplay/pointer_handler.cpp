/*
 * Keeps the press in _down between frames and moves the rectangle while it is set.
 */
#include "gameplay/pointer_handler.h"

#include "engine/input/input.h"
#include "gameplay/helpers.h"

namespace Tessary::HyperCasual::Gameplay {

void PointerHandler::Awake() {
    _rectTransform = eng::ui::RectTransform::Of(transform());
    // Without a child _animator stays null, and a press then only moves the marker.
    if (transform()->childCount() > 0) _animator = transform()->GetChild(0)->gameObject()->GetComponent<eng::Animator>();
}

void PointerHandler::Update() {
    if (eng::Input::GetMouseButtonDown(0)) {
        _down = true;
        if (_animator) _animator->SetBool(Down, true);
    }
    // Placed between the press and release checks, so the marker takes the pointer position in
    // both the first and the last frame of a press.
    if (_down && _rectTransform) {
        // Interface world space is screen pixels, so the pointer's position is the place.
        const eng::Vector2 p = Helpers::GetInput();
        _rectTransform->SetPosition(eng::Vector3(p.x, p.y, 0.0f));
    }
    if (eng::Input::GetMouseButtonUp(0)) {
        _down = false;
        if (_animator) _animator->SetBool(Down, false);
    }
}

} // namespace Tessary::HyperCasual::Gameplay
