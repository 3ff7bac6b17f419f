#include "game/stages/common/finger_hint.h"

#include <cmath>

namespace Tessary::HyperCasual::Glacimel {

void FingerHint::Update() {
    _t += eng::Time::unscaledDeltaTime();
    const float phase = _period > 0.0f ? std::fmod(_t, _period) / _period : 0.0f;
    // A quick press and a slower release: the glyph dips in, then eases back.
    const float pulse = phase < 0.3f ? phase / 0.3f : 1.0f - (phase - 0.3f) / 0.7f;
    eng::Transform* t = _glyph ? _glyph.get() : transform();
    t->SetLocalScale(eng::Vector3(1.0f - _amount * pulse, 1.0f - _amount * pulse, 1.0f));
}

} // namespace Tessary::HyperCasual::Glacimel
