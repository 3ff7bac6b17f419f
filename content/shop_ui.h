// The shops and the gallery as authored screens: the customize screen (a tall panel with
// five tabs over a three-column grid), the truck screen (a bottom sheet under the truck
// camera with three tabs over a strip of cells) and the picture gallery, all built from
// the one item cell.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {
class Flow;
}
namespace Tessary::HyperCasual::Template {
class CustomizeUI;
class TruckCustomizeScreen;
class ZidaReVadedScreen;
} // namespace Tessary::HyperCasual::Template

namespace Tessary::Content {

// Each builds its screen under the popup canvas, closed; the flow's references are the
// caller's to set.
HyperCasual::Template::CustomizeUI* BuildCustomizeScreen(eng::Transform* popups, HyperCasual::Glacimel::Flow& flow);
HyperCasual::Template::TruckCustomizeScreen* BuildTruckScreen(eng::Transform* popups, HyperCasual::Glacimel::Flow& flow,
                                                             eng::GameObject* settingsButton);
HyperCasual::Template::ZidaReVadedScreen* BuildGalleryScreen(eng::Transform* popups, HyperCasual::Glacimel::Flow& flow);

} // namespace Tessary::Content
