/*
 * Lets a falling candy come to rest before its physics is stripped, testing its speed on every
 * fixed step and removing itself once done.
 */
#include "game/stages/candy/candy_settle.h"

#include "engine/particles/trail_renderer.h"
#include "engine/physics/physics.h"

namespace Tessary::HyperCasual::Glacimel {

void CandySettle::Still(eng::GameObject* candy) {
    eng::Rigidbody* rb = candy->GetComponent<eng::Rigidbody>();
    if (!rb) rb = candy->GetComponentInParent<eng::Rigidbody>();
    if (rb) eng::Object::Destroy(rb);
    if (auto* c = candy->GetComponent<eng::Collider>()) eng::Object::Destroy(c);
    if (auto* trail = candy->GetComponentInChildren<eng::TrailRenderer>()) eng::Object::Destroy(trail);
}

// A candy without a body of its own gives false, so it counts as resting.
bool CandySettle::Moving(const eng::GameObject* candy) {
    const eng::Rigidbody* rb = candy->GetComponent<eng::Rigidbody>();
    return rb && glm::length(rb->velocity()) > kRestSpeed;
}

void CandySettle::FixedUpdate() {
    // The shake may have taken the body already.
    if (!gameObject()->GetComponent<eng::Rigidbody>()) {
        eng::Object::Destroy(this);
        return;
    }
    _t += eng::Time::fixedDeltaTime();
    // Both tests must hold to keep waiting: at 0.04 m/s the candy is stilled at once, at a steady
    // 1 m/s when _t reaches the default 2 s.
    if (_t < _maxSeconds && Moving(gameObject())) return;
    Still(gameObject());
    eng::Object::Destroy(this);
}

} // namespace Tessary::HyperCasual::Glacimel
