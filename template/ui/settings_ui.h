// The settings panel: haptics and sound switches and the privacy links.
//
// Index
//   PublisherPages   the privacy-policy and terms-of-use addresses (application settings)
//   SettingsMenu     base: the two switch operations, virtual, and their flip-the-stored forms
//   SettingsUI       the panel: Init, Open, Close, Hide, Toggle, IsOpen, the switches, links
//
// The toggles' events are bound by whoever builds the panel:
//   _haptics->_action.Add([ui](bool on) { if (ui) ui->ToggleHaptics(on); })   (ui an eng::Ref)
#pragma once

#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/text.h"
#include "template/ui/toggles.h"

namespace Tessary::HyperCasual {

// The publisher's legal pages, opened in the system browser from the settings panel.
struct PublisherPages {
    static inline std::string PrivacyPolicyUrl = "https://www.tessary.com/privacy-policy";
    static inline std::string TermsOfUseUrl = "https://www.tessary.com/terms-of-use";
    // How an address is opened (tests replace it); answers whether it was handed over.
    static inline std::function<bool(const std::string&)> OpenUrl = [](const std::string& url) {
        return eng::Application::OpenURL(url);
    };
};

class SettingsMenu : public eng::Behaviour {
public:
    virtual void ToggleHaptics(bool isOn) { (void)isOn; }
    virtual void ToggleSound(bool isOn) { (void)isOn; }
    // The switch operations with the opposite of the stored setting.
    void ToggleHaptics();
    void ToggleSound();
};

} // namespace Tessary::HyperCasual

namespace Tessary::HyperCasual::Template {

class SettingsUI : public SettingsMenu {
public:
    eng::Ref<ColorToggle> _haptics;
    eng::Ref<ColorToggle> _sound;
    eng::Ref<eng::GameObject> _privacySettings;
    eng::Ref<eng::GameObject> _privacyPolicy;
    eng::Ref<eng::GameObject> _termsOfUse;
    // Found inside the toggles by Init.
    eng::Ref<eng::ui::Text> _hapticsText;
    eng::Ref<eng::ui::Text> _soundText;

    // Finds the toggles' texts, shows the stored switches, ends closed.
    void Init();
    // Button sound; opens when closed, closes when open.
    void Toggle();
    // Updates the texts and the privacy buttons, then shows the panel.
    void Open();
    void Close();
    void Hide();
    bool IsOpen() const;

    using SettingsMenu::ToggleHaptics;
    using SettingsMenu::ToggleSound;
    // Button sound, stores the switch, a vibration pulse (which obeys the new setting).
    void ToggleHaptics(bool isOn) override;
    // Button sound, stores the switch, applies it to the audio channels.
    void ToggleSound(bool isOn) override;

    // The SDK's privacy-settings dialog.
    void PrivacySettings();
    // The privacy-policy page in the system browser.
    void PrivacyPolicy();
    // The terms-of-use page in the system browser.
    void Terms();
    // Whether the player has answered the consent request (then the dialog is offered in
    // place of the two links).
    bool ShouldShowPrivacySettings();

private:
    void _UpdateUI();
};

} // namespace Tessary::HyperCasual::Template
