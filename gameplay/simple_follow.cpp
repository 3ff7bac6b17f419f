#include "gameplay/simple_follow.h"

namespace Tessary::HyperCasual::Gameplay {

void SimpleFollow::SetTarget(eng::Transform* target) {
    if (!_transform) _transform = transform();
    _target = target;
    _offset = target && _keepOffset ? target->position() - _transform->position() : eng::Vector3(0.0f);
}

void SimpleFollow::SetTarget(eng::Transform* target, bool keepOffset) {
    _keepOffset = keepOffset;
    SetTarget(target);
}

void SimpleFollow::LateUpdate() {
    if (!_target) return;
    if (!_transform) _transform = transform();
    eng::Vector3 p = _target->position() - _offset;
    // A reversed pair of limits clamps to the lower one rather than failing std::clamp's contract.
    if (_clampY) p.y = std::max(_yLimit.x, std::min(p.y, _yLimit.y));
    _transform->SetPosition(p);
}

} // namespace Tessary::HyperCasual::Gameplay
