// The customer's order as the screen shows it: the intro's order card or the level's
// order hint, each a row of candy cells and a row of syrup swatches. Read from the
// interface's pictures, like everything else the bot knows.
#pragma once

#include <vector>

#include "engine/math/math.h"

namespace glacimel::bot {

struct ShownOrder {
    bool shown = false;               // an order display is on screen (faded-out ones are not)
    int candyKinds = 0;               // candy cells it shows
    std::vector<eng::Color> syrups;   // its syrup swatches, left to right
};

// The order display on screen, or {shown = false} when there is none.
ShownOrder ReadShownOrder();

} // namespace glacimel::bot
