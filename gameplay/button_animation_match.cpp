/*
 * Compares the two flags late in each frame and acts only when they differ.
 */
#include "gameplay/button_animation_match.h"

namespace Tessary::Template {

void ButtonAnimationMatch::OnEnable() {
    if (_animator && !_animator->enabled()) _animator->Rebind();
}

void ButtonAnimationMatch::LateUpdate() {
    if (!_animator || !_button) return;
    const bool interactable = _button->interactable();
    if (_animator->enabled() == interactable) return;
    // Rebinding on both changes also resets the animator before it stops.
    _animator->Rebind();
    _animator->SetEnabled(interactable);
}

} // namespace Tessary::Template
