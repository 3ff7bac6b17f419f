// The order card of the intro scene: a speech bubble over the customer's spot, with a
// caption and the order hint — one row of candy cells (icons) and one of syrup cells
// (colour swatches), filled by HintUI from their templates.
//
//   OrderCardCanvas (root canvas)
//     OrderCard        the card, kept over the customer's spot; pops in when shown
//       Tail, Panel    the bubble; the panel grows with what it shows
//         Caption
//         Hint         HintUI
//           CandyRow / CandyCell (template) / CandyIcon   ← HintUI::_candy
//           SyrupRow / SyrupCell (template) / SyrupSwatch ← HintUI::_syrup
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {
class HintUI;
}

namespace Tessary::Content::Art {

struct OrderCard {
    eng::GameObject* root = nullptr;  // the canvas root
    eng::GameObject* card = nullptr;  // what Intro::_orderCanvas shows and hides
    HyperCasual::Glacimel::HintUI* hint = nullptr;
};

// Builds the card over `spot` (a point on the ground where the customer stops).
OrderCard BuildOrderCard(eng::Transform* spot);

} // namespace Tessary::Content::Art
