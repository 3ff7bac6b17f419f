#include "game/stages/candy/candy_rest.h"

#include "engine/physics/physics.h"
#include "game/stages/candy/candy_settle.h"

namespace Tessary::HyperCasual::Glacimel {

void CandyRest::FixedUpdate() {
    eng::Rigidbody* rb = GetComponent<eng::Rigidbody>();
    if (!rb) { // the stage's end or the shake took it
        eng::Object::Destroy(this);
        return;
    }
    if (CandySettle::Moving(gameObject()) || glm::length(rb->angularVelocity()) > kRestSpin) {
        _still = 0.0f;
        return;
    }
    _still += eng::Time::fixedDeltaTime();
    if (_still < _restSeconds) return;
    // Its collider stays where it lies, as a fixed part of the pile.
    eng::Object::Destroy(rb);
    eng::Object::Destroy(this);
}

} // namespace Tessary::HyperCasual::Glacimel
