// VipUI: the crown of a VIP customer. Hidden at creation; once a customer is chosen it
// decides once: for a special customer it moves onto the customer's hat bone and shows.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class VipUI : public eng::Behaviour {
public:
    // Authored: the crown shown on a special customer.
    eng::Ref<eng::GameObject> _crown;
    // The decision has been made.
    bool _init = false;

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Tessary::HyperCasual::Glacimel
