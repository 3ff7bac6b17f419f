// BottleFill: a display bottle (the result and reward screens) that fills itself over
// _time seconds in authored bands: each band's colour shows from the band below's
// ToAmount up to its own.
#pragma once

#include <vector>

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class BottleItem;

class BottleFill : public eng::Behaviour {
public:
    struct Set {
        float ToAmount = 0.0f;
        eng::Color Color = eng::Color::White();
    };

    eng::Ref<BottleItem> _bottle;
    std::vector<Set> _fill;
    float _time = 1.0f;

    // The colour filling at share p: the set with the smallest ToAmount >= p among those
    // at most 1 (the later of equals); transparent black when none qualifies.
    eng::Color ColorAt(float p) const;

protected:
    void Start() override;
    void Update() override;

private:
    float _t = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
