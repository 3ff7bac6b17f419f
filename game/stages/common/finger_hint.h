// FingerHint: a stage's hint (tap, hold, drag) — a hand glyph with a short caption that
// pulses while it shows, so the eye finds it. The stages show and hide its object.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class FingerHint : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> _glyph; // the part that pulses (the whole object when unset)
    float _period = 0.9f;            // seconds per pulse
    float _amount = 0.12f;           // scale added at the pulse's peak

protected:
    void OnEnable() override { _t = 0.0f; }
    void Update() override;

private:
    float _t = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
