/*
 * Shows one stored configuration at a time and lets a button use it up: the chosen action is taken
 * out, the rest is wiped, the popup hides, and the action runs last.
 */
#include "template/ui/confirm_ui.h"

namespace Tessary::HyperCasual::Template {

void ConfirmUI::Show(PopupConfig config) {
    _config = std::move(config);
    if (_header)
        _header->SetText(_config.Header);
    if (_content)
        _content->SetText(_config.Content);
    if (_okButton)
        _okButton->SetActive(_config.AllowOK);
    if (_cancelButton)
        _cancelButton->SetActive(_config.AllowCancel);
    gameObject()->SetActive(true);
}

void ConfirmUI::OK() {
    // Moved out before Close, which overwrites _config. The local also stays valid if the action
    // calls Show.
    std::function<void()> action = std::move(_config.OnOK);
    Close();
    if (action)
        action();
}

void ConfirmUI::Cancel() {
    std::function<void()> action = std::move(_config.OnCancel);
    Close();
    if (action)
        action();
}

void ConfirmUI::Close() {
    _config = PopupConfig{};
    gameObject()->SetActive(false);
}

bool ConfirmUI::IsOpen() const {
    return gameObject()->activeInHierarchy();
}

} // namespace Tessary::HyperCasual::Template
