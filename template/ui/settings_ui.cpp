/*
 * Applies the player's haptics and sound choices and decides which privacy controls the panel
 * offers. The stored Settings hold the state: a switch handler writes the new value there, and
 * _UpdateUI reads both values back to set captions and colours. Init has to run once the toggle
 * references are set, because it finds the texts that _UpdateUI writes to. The consent state is
 * asked again at each refresh, so the choice between the dialog button and the two links is
 * renewed when the panel opens or a switch changes.
 */
#include "template/ui/settings_ui.h"

#include "services/audio/audio_manager.h"
#include "services/crash/crash_report_controller.h"
#include "services/haptics/haptics.h"
#include "services/outside_services.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual {

void SettingsMenu::ToggleHaptics() {
    // The bool argument selects the virtual overload, so a derived panel's override runs; the base
    // version ignores the value.
    ToggleHaptics(!Settings::Haptics());
}
void SettingsMenu::ToggleSound() {
    ToggleSound(!Settings::Sound());
}

} // namespace Tessary::HyperCasual

namespace Tessary::HyperCasual::Template {

namespace {
const eng::Color kOnText = eng::Color::White();
const eng::Color kOffText{0.5f, 0.5f, 0.5f, 1.0f};

void SetShown(const eng::Ref<eng::GameObject>& go, bool shown) {
    if (go)
        go->SetActive(shown);
}
} // namespace

void SettingsUI::Init() {
    if (_haptics)
        _hapticsText = _haptics->gameObject()->GetComponentInChildren<eng::ui::Text>(true);
    if (_sound)
        _soundText = _sound->gameObject()->GetComponentInChildren<eng::ui::Text>(true);
    // SetIsOn raises no _action, so showing the stored value neither writes it back nor plays the
    // button sound.
    if (_haptics)
        _haptics->SetIsOn(Settings::Haptics());
    if (_sound)
        _sound->SetIsOn(Settings::Sound());
    _UpdateUI();
    Close();
}

void SettingsUI::Toggle() {
    AudioEffects::PlayButtonPress();
    if (IsOpen())
        Close();
    else
        Open();
}

void SettingsUI::Open() {
    // Refreshed before activation, so the panel does not appear with old captions or an outdated
    // consent choice.
    _UpdateUI();
    gameObject()->SetActive(true);
}

void SettingsUI::Close() {
    gameObject()->SetActive(false);
}
void SettingsUI::Hide() {
    gameObject()->SetActive(false);
}
bool SettingsUI::IsOpen() const {
    return gameObject()->activeInHierarchy();
}

void SettingsUI::ToggleHaptics(bool isOn) {
    AudioEffects::PlayButtonPress();
    Settings::ChangeHaptics(isOn);
    Haptics::Vibrate();
    _UpdateUI();
}

void SettingsUI::ToggleSound(bool isOn) {
    // Requested before the store, while the old sound setting still stands.
    AudioEffects::PlayButtonPress();
    Settings::ChangeSound(isOn);
    // Has to follow the store, or the channels would be matched to the previous setting.
    AudioManager::Match();
    _UpdateUI();
}

void SettingsUI::_UpdateUI() {
    CrashReportController::Send("SettingsUI:: _UpdateUI");
    const bool haptics = Settings::Haptics();
    const bool sound = Settings::Sound();
    if (_hapticsText) {
        _hapticsText->SetText(std::string("Vibrate: ") + (haptics ? "ON" : "OFF"));
        _hapticsText->color = haptics ? kOnText : kOffText;
    }
    if (_soundText) {
        _soundText->SetText(std::string("Sound: ") + (sound ? "ON" : "OFF"));
        _soundText->color = sound ? kOnText : kOffText;
    }
    // One flag drives all three objects, so the dialog button and the links exclude each other.
    const bool dialog = ShouldShowPrivacySettings();
    SetShown(_privacySettings, dialog);
    SetShown(_privacyPolicy, !dialog);
    SetShown(_termsOfUse, !dialog);
}

bool SettingsUI::ShouldShowPrivacySettings() {
    const sdk::ConsentState state = Services::OutsideServices::Prompts().GetConsentState();
    CrashReportController::Send("SettingsUI:: ShouldShowPrivacySettings: currentConsent = " +
                                sdk::ConsentStateName(state));
    // The test uses the enumerators' numbers, so renumbering ConsentState would change what the
    // panel offers.
    const int value = static_cast<int>(state);
    if (value == 1 || value == 2) {
        CrashReportController::Send("SettingsUI:: ShouldShowPrivacySettings: RETURN TRUE");
        return true;
    }
    CrashReportController::Send("SettingsUI:: ShouldShowPrivacySettings: RETURN FALSE");
    return false;
}

void SettingsUI::PrivacySettings() {
    CrashReportController::Send("SettingsUI:: PrivacySettings -> CALL: PublisherSdk.ShowPrivacySettings");
    Services::OutsideServices::Prompts().ShowPrivacySettings();
}

void SettingsUI::PrivacyPolicy() {
    CrashReportController::Send("SettingsUI:: PrivacySettings -> OPEN: PrivacyPolicy");
    // Calling an empty std::function throws, so a cleared opener makes the button do nothing.
    if (PublisherPages::OpenUrl)
        PublisherPages::OpenUrl(PublisherPages::PrivacyPolicyUrl);
}

void SettingsUI::Terms() {
    CrashReportController::Send("SettingsUI:: PrivacySettings -> OPEN: TermsOfUse");
    if (PublisherPages::OpenUrl)
        PublisherPages::OpenUrl(PublisherPages::TermsOfUseUrl);
}

} // namespace Tessary::HyperCasual::Template
