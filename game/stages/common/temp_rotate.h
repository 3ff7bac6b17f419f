// tempRotate: turns its object every frame by `speed` (degrees per second per axis, about
// the object's own axes). The stencil, freeze and squeeze stages add one to the bottle.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class tempRotate : public eng::Behaviour {
public:
    eng::Vector3 speed{0.0f, 40.0f, 0.0f};

protected:
    void Update() override;
};

} // namespace Tessary::HyperCasual::Glacimel
