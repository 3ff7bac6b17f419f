// AfterShake: added to every kept candy when the mixing is complete. It wiggles sideways
// along the world right axis, reversing at its range, slowing and narrowing until it
// stops after 3 s. The range is measured in its parent's space, so the wiggle stays a
// wiggle while the bottle that holds the candy glides back to its place.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class AfterShake : public eng::Behaviour {
public:
    float _maxRange = 0.2f;
    float _speedFactor = 0.3f;
    // Scales range, speed and their decay alike (the same 3 s wiggle in a smaller bottle).
    float _scale = 1.0f;

    // The first direction.
    void Setup(bool isRight) { _isRight = isRight; }
    bool moving() const { return _speedFactor > 0.0f; }

protected:
    void Start() override;
    void Update() override;

private:
    eng::Transform* _transform = nullptr;
    eng::Vector3 _startPos{0.0f}; // local
    bool _isRight = true;
};

} // namespace Tessary::HyperCasual::Glacimel
