/*
 * Moves the object with the pointer and turns its frame-to-frame movement into a decaying,
 * sine-modulated wobble, published as shader globals. The wobble of one frame is added to the
 * dragged position in the next, so it feeds back into the movement measured there.
 */
#include "game/bottle/liquid_test/elasticdrag.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"

namespace Tessary::HyperCasual::Glacimel {

using eng::Vector3;

void Elasticdrag::Awake() { _lastPosition = transform()->position(); }

void Elasticdrag::Update() {
    eng::Transform* t = transform();
    if (_drag.Update(GetComponent<eng::Collider>())) {
        if (_drag.began()) {
            _screenDepth = PointerDrag::ScreenDepth(t->position());
            // Keeps the grabbed spot under the pointer instead of snapping the object's origin to
            // it.
            _offset = t->position() - PointerDrag::PointerWorldPoint(_screenDepth, t->position());
        } else {
            t->SetPosition(PointerDrag::PointerWorldPoint(_screenDepth, t->position() - _offset) + _offset + 0.5f * _wobble);
        }
    }

    const float dt = eng::Time::deltaTime();
    _timer += dt;
    if (_timer > 360.0f) _timer = 0.0f;
    const Vector3 position = t->position();
    const Vector3 moved = position - _lastPosition;
    _lastPosition = position;
    _acceleration += moved;
    // Each component eases back to rest at the frame time's share.
    _acceleration += (Vector3(0.0f) - _acceleration) * std::clamp(dt, 0.0f, 1.0f);
    _wobble = std::sin(_timer) * _acceleration;
    if (eng::Renderer* r = eng::Renderer::Current()) {
        r->SetGlobalVector(Key_LiquidAcceleration, eng::Vector4(_wobble, 0.0f));
        r->SetGlobalFloat(Key_MixFactor, _mixFactor);
    }
    // The 0.3 is distance covered in one frame; mixing from 0 to 1 takes about four seconds of
    // such frames.
    if (glm::length(moved) >= 0.3f && _mixFactor <= 1.0f) _mixFactor += dt * 0.25f;
}

} // namespace Tessary::HyperCasual::Glacimel
