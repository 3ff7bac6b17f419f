#include "game/stages/stand_in_stage.h"

namespace Tessary::HyperCasual::Glacimel {

void StandInStage::Awake() {
    if (_tap) {
        eng::Ref<StandInStage> self(this);
        _tap->onClick.Add([self] {
            if (self && self->_panel && self->_panel->activeInHierarchy() && self->_Next) self->_Next();
        });
    }
}

bool StandInStage::Show() {
    if (_panel) _panel->SetActive(true);
    return true;
}

void StandInStage::Hide() {
    if (_panel) _panel->SetActive(false);
}

} // namespace Tessary::HyperCasual::Glacimel
