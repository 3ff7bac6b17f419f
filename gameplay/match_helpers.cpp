#include "gameplay/match_helpers.h"

#include <cmath>

namespace Tessary::HyperCasual::Gameplay {

void MatchFOV::Update() {
    if (!_source || !_cam) return;
    const float wanted = _source->settings.fieldOfView;
    if (std::fabs(_cam->settings.fieldOfView - wanted) > kDeadBand) _cam->settings.fieldOfView = wanted;
}

void MatchOnOff::OnEnable() {
    if (_target) _target->SetActive(true);
}

void MatchOnOff::OnDisable() {
    if (_target) _target->SetActive(false);
}

void MatchPosition::Update() {
    if (!_target) return;
    if (!_transform) _transform = transform();
    _transform->SetPosition(_target->position());
}

void TakeObject::OnEnable() {
    // Under one of its own children it cannot go: the hierarchy refuses the move.
    if (!_target || _target == transform() || transform()->IsChildOf(_target)) return;
    eng::Transform* home = _target->parent();
    const int place = _target->GetSiblingIndex();
    // Under this object with its world pose kept, an identity local pose is exactly this
    // object's world pose; going home with the world pose kept carries that back.
    _target->SetParent(transform(), true);
    _target->SetLocalPosition(eng::Vector3(0.0f));
    _target->SetLocalRotation(eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    _target->SetLocalScale(eng::Vector3(1.0f));
    _target->SetParent(home, true);
    _target->SetSiblingIndex(place);
}

} // namespace Tessary::HyperCasual::Gameplay
