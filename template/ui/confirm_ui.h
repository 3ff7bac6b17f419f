// The yes/no confirmation popup.
//
// OK and Cancel close the popup first and then run their action, so an action that opens
// a new confirmation keeps it open, and an OK whose action cancels the popup (leaving the
// level does) does not also run the cancel action. Close runs nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/text.h"

namespace Tessary::HyperCasual::Template {

class ConfirmUI : public eng::Behaviour {
public:
    struct PopupConfig {
        std::string Header;
        std::string Content;
        bool AllowOK = false;
        bool AllowCancel = false;
        std::function<void()> OnOK;     // none: OK only closes
        std::function<void()> OnCancel; // none: Cancel only closes
    };

    eng::Ref<eng::ui::Text> _header;
    eng::Ref<eng::ui::Text> _content;
    eng::Ref<eng::GameObject> _okButton;
    eng::Ref<eng::GameObject> _cancelButton;
    PopupConfig _config;

    // Keeps config, fills the texts, shows the allowed buttons and the popup.
    void Show(PopupConfig config);
    void OK();
    void Cancel();
    // Forgets the configuration and hides the popup.
    void Close();
    bool IsOpen() const;
};

} // namespace Tessary::HyperCasual::Template
