/*
 * Runs a countdown that restarts whenever the candy's height changes noticeably, and destroys the
 * candy when it runs out.
 */
#include "game/stages/candy/height_check.h"

#include <cmath>

namespace Tessary::HyperCasual::Glacimel {

void HeightCheck::Awake() {
    _transform = transform();
    _lastY = _transform->position().y;
    _t = timeMax;
}

void HeightCheck::Update() {
    if (_lastY < heightMax) return;
    const float y = _transform->position().y;
    // _lastY stays put on small moves, so slow drift adds up: from 2.00, a rise to 2.02 keeps
    // counting and 2.04 restarts.
    if (std::fabs(_lastY - y) > kStill) {
        _lastY = y;
        _t = timeMax;
        return;
    }
    _t -= eng::Time::deltaTime();
    if (_t <= 0.0f) eng::Object::Destroy(gameObject());
}

} // namespace Tessary::HyperCasual::Glacimel
