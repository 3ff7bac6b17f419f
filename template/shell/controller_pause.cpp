#include "template/shell/controller_pause.h"

#include "engine/core/core.h"
#include "engine/input/gamepad.h"
#include "template/ui/confirm_ui.h"

namespace Tessary::HyperCasual::Template {

void ControllerPause::Update(ConfirmUI* confirm, bool inLevel) {
    if (paused_) {
        // However the notice closed (OK, back, another popup in its place), its action or
        // this resumes the game once.
        const bool ours = confirm && confirm->IsOpen() && confirm->_config.Content == kContent;
        if (!ours) {
            paused_ = false;
            eng::Time::SetTimeScale(1.0f);
        } else if (eng::Gamepad::connectedThisFrame()) {
            confirm->OK();
        }
        return;
    }
    if (!confirm || !inLevel || !eng::Gamepad::disconnectedThisFrame() || eng::Gamepad::connected()) return;
    ConfirmUI::PopupConfig c;
    c.Header = kHeader;
    c.Content = kContent;
    c.AllowOK = true;
    auto resume = [] { eng::Time::SetTimeScale(1.0f); };
    c.OnOK = resume;
    c.OnCancel = resume;
    confirm->Show(std::move(c));
    eng::Time::SetTimeScale(0.0f);
    paused_ = true;
}

} // namespace Tessary::HyperCasual::Template
