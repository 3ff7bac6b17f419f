// HeightCheck: added to every dropped candy. A candy that stays above the bottle's mouth
// (heightMax) without moving for timeMax seconds is destroyed; once it has been seen
// below the mouth the check stops for good.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class HeightCheck : public eng::Behaviour {
public:
    float heightMax = 99.0f;
    float timeMax = 4.0f;

protected:
    void Awake() override;
    void Update() override;

private:
    static constexpr float kStill = 0.03f; // moves smaller than this count as resting
    eng::Transform* _transform = nullptr;
    float _t = 0.0f;
    float _lastY = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
