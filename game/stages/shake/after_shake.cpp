/*
 * Moves its object back and forth by a small step each frame, flipping direction at a range that
 * shrinks along with the speed.
 */
#include "game/stages/shake/after_shake.h"

namespace Tessary::HyperCasual::Glacimel {

void AfterShake::Start() {
    _transform = transform();
    _maxRange *= eng::Random::Range(0.8f, 1.0f);
    _startPos = _transform->localPosition();
}

void AfterShake::Update() {
    if (_speedFactor <= 0.0f) return;
    const float dt = eng::Time::deltaTime();
    const eng::Vector3 step = eng::Vector3(1.0f, 0.0f, 0.0f) * ((_isRight ? 1.0f : -1.0f) * _speedFactor * _scale * dt);
    eng::Transform* parent = _transform->parent();
    // Under a parent scaled 0.5, a world step of 0.01 becomes 0.02 locally.
    const eng::Vector3 local = parent ? parent->InverseTransformDirection(step) / parent->lossyScale() : step;
    _transform->SetLocalPosition(_transform->localPosition() + local);
    if (glm::distance(_transform->localPosition(), _startPos) >= _maxRange * _scale) _isRight = !_isRight;
    _speedFactor -= 0.1f * dt;
    // By default 0.15 goes in 3 s, so a starting range of 0.16 still ends at 0.01.
    _maxRange -= 0.05f * dt;
}

} // namespace Tessary::HyperCasual::Glacimel
