// The customers' looks: colours, accessory and motion style of each authored customer.
// Internal to content/customers.
#pragma once

#include <string>
#include <vector>

#include "content/customers/customer_rig.h"
#include "engine/math/math.h"

namespace Tessary::Content {

enum class Accessory {
    CowboyHat, BunAndGlasses, Antenna, ChefHat, Bandana, Mohawk, PropellerCap, WizardHat,
    QueenGown, DragonHorns, GiftBox,
};

struct CustomerLook {
    std::string name;
    eng::Color skin;
    eng::Color top;      // shirt, jacket or dress
    eng::Color bottom;   // trousers (the lower torso and the legs)
    eng::Color shoes;
    eng::Color accent;   // the accessory's main colour
    eng::Color accent2;  // its second colour
    Accessory accessory = Accessory::CowboyHat;
    RigStyle style;
    bool stripes = false; // the top in two-colour stripes (top / accent2)
    bool blush = true;
};

// Every customer, in the order manager's index order.
const std::vector<CustomerLook>& CustomerLooks();

} // namespace Tessary::Content
