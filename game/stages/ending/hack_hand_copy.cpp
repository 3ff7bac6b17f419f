/*
 * Snaps this object to its target's pose once a frame, and leaves it alone when no target is set.
 */
#include "game/stages/ending/hack_hand_copy.h"

namespace Tessary::HyperCasual::Glacimel {

void HACK_HandCopy::LateUpdate() {
    if (!_target) return;
    transform()->SetPositionAndRotation(_target->position(), _target->rotation());
    transform()->SetLocalScale(_target->localScale());
}

} // namespace Tessary::HyperCasual::Glacimel
