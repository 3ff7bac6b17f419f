// GiftHelper: shows the prop that goes with the bonus level's gift (a cow, a skull or a
// puke bottle), chosen once at creation from the order's gift id.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class GiftHelper : public eng::Behaviour {
public:
    eng::Ref<eng::GameObject> _cow;
    eng::Ref<eng::GameObject> _skull;
    eng::Ref<eng::GameObject> _puke;

protected:
    void Awake() override;
};

} // namespace Tessary::HyperCasual::Glacimel
