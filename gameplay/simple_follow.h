// SimpleFollow: follows a target's world position after every frame's updates, keeping an
// offset when asked and holding the height inside limits when clamped.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Gameplay {

class SimpleFollow : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> _target;
    bool _keepOffset = false;
    bool _clampY = false;
    eng::Vector2 _yLimit{0.0f, 0.0f}; // minimum and maximum y
    // target − own position while following with an offset (zero otherwise).
    eng::Vector3 _offset{0.0f};
    eng::Ref<eng::Transform> _transform;

    // Follows target; with _keepOffset the present gap to it is kept. Null stops.
    void SetTarget(eng::Transform* target);
    void SetTarget(eng::Transform* target, bool keepOffset);
    eng::Vector2 GetYLimit() const { return _yLimit; }
    void SetYLimit(eng::Vector2 value) { _yLimit = value; }

protected:
    void Start() override { SetTarget(_target); }
    void LateUpdate() override;
};

} // namespace Tessary::HyperCasual::Gameplay
