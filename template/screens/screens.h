// The meta screens the menu shell moves between. Each is a Panel; the screens' own
// content (lists, rewards, pictures) is added by their features.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/text.h"
#include "template/screens/challenges_ui.h"
#include "template/screens/customize_ui.h"
#include "template/screens/daily_ui.h"
#include "template/screens/gallery_screen.h"
#include "template/screens/panel.h"
#include "template/screens/result_ui.h"
#include "template/screens/reward_reveal.h"
#include "template/screens/reward_ui.h"
#include "template/screens/truck_customize_screen.h"

namespace Tessary::HyperCasual::Template {


// A full-screen reward view the shell only closes and tests; nothing opens it.
class RewardUIScreen : public Panel {};

} // namespace Tessary::HyperCasual::Template
