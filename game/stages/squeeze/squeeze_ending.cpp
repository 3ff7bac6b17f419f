// The squeeze's side of the ending scene. No ending scene exists yet: a regular level
// squeezes in the gameplay scene, as a headless one does.
#include "engine/core/debug.h"
#include "game/stages/squeeze/squeeze.h"

namespace Tessary::HyperCasual::Glacimel {

eng::Coroutine Squeeze::_LoadEndingScene(eng::Ref<Squeeze> self) {
    if (self) self->_InScene();
    co_return;
}

void Squeeze::_EndingStartAnimation() {}
void Squeeze::_EndingDontAllow() {}
void Squeeze::_EndingRelease() {}

} // namespace Tessary::HyperCasual::Glacimel
