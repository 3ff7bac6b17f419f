// The meta screens the menu shell moves between. Each is a Panel; the screens' own
// content (lists, rewards, pictures) is added by their features.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/text.h"
#include "template/screens/challenges_ui.h"
#include "template/screens/daily_ui.h"
#include "template/screens/panel.h"
#include "template/screens/result_ui.h"
#include "template/screens/reward_reveal.h"
#include "template/screens/reward_ui.h"

namespace Tessary::HyperCasual::Template {

class CustomizeUI : public Panel {
public:
    // Grants every free item once ("Default Item") and the default accessories, then closes.
    void Init() override;
};
class TruckCustomizeScreen : public Panel {};

// The picture gallery.
class ZidaReVadedScreen : public Panel {};

// A full-screen reward view the shell only closes and tests; nothing opens it.
class RewardUIScreen : public Panel {};

} // namespace Tessary::HyperCasual::Template
