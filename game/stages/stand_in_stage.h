// A making stage that is only a title card: it shows its title and finishes on a tap.
// Levels play end to end with it until the stage's own controller takes its place.
#pragma once

#include <string>

#include "engine/ui/ui.h"
#include "game/game_manager.h"

namespace Tessary::HyperCasual::Glacimel {

class StandInStage : public StageController {
public:
    eng::Ref<eng::GameObject> _panel;  // the card shown while the stage runs
    eng::Ref<eng::ui::Button> _tap;    // covers the screen; a tap finishes the stage

    bool Show() override;
    void Hide() override;

protected:
    void Awake() override;
};

} // namespace Tessary::HyperCasual::Glacimel
