// passBboxSize: publishes its renderer's world size as the global "_bottleBboxSize", which
// the liquid shader scales its surface tilt by, for a liquid that is not a bottle's.
#pragma once

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace Tessary::HyperCasual::Glacimel {

class passBboxSize : public eng::Behaviour {
public:
    static inline const int Key_BottleBboxSize = eng::PropertyToID("_bottleBboxSize");

protected:
    void Start() override;
};

} // namespace Tessary::HyperCasual::Glacimel
