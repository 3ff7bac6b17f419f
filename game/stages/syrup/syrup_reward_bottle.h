// SyrupRewardBottle: on the reward screen's bottle model; when the level reward being
// revealed is a syrup, the model takes that syrup's colour ("_color1" on its own copy
// of the material).
#pragma once

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace Tessary::HyperCasual::Glacimel {

class SyrupRewardBottle : public eng::Behaviour {
public:
    static inline const int Key_Color1 = eng::PropertyToID("_color1");

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    eng::MaterialHandle _copy;
    uint64_t _rendererId = 0;
};

} // namespace Tessary::HyperCasual::Glacimel
