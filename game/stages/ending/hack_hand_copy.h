// HACK_HandCopy: a hand that follows another one exactly (world position and rotation,
// local scale), for a hand mesh drawn apart from the rig it belongs to. It copies after
// the animation and the reach of the frame.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class HACK_HandCopy : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> _target;

protected:
    void LateUpdate() override;
};

} // namespace Tessary::HyperCasual::Glacimel
