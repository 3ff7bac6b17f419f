// The settings panel: texts and colours of the switches, what each switch does, the
// privacy buttons by consent state, the links and the SDK's dialog.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "services/audio/audio_clips.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "services/sdk/publisher_prompts.h"
#include "template/save/save_data.h"
#include "template/ui/settings_ui.h"
#include "widgets_fixture.h"

using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Template;

namespace {

// Runs the settings panel against the stored settings and a live audio manager, while haptics,
// publisher links and SDK prompts go to recorders the tests can read. SetUp installs those
// recorders, builds the panel and leaves its toggles unbound, so most tests call the panel's
// methods directly. A switch call has to change the stored setting, the device or channel behind
// it, and the label. The stored settings, the link hook and the haptics device are static state,
// which is why TearDown puts the last two back.
class SettingsTest : public widgets_test::WidgetWorld {
protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        // Audio has to be running before the AudioManager is created below, since the tests read
        // its two sources.
        eng::Audio::Init();
        Haptics::UseDevice(haptics);
        // Catches links in opened instead of leaving the application. The hook captures this
        // fixture, so it must not stay installed after the test.
        PublisherPages::OpenUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        audio = eng::GameObject::Create("AudioManager")->AddComponent<AudioManager>();

        eng::GameObject* panel = Rect("Settings", nullptr, {0.0f, 0.0f}, {900.0f, 1200.0f});
        ui = panel->AddComponent<SettingsUI>();
        ui->_haptics = MakeToggle("Haptics", panel, 200.0f);
        // The sound toggle sits at the panel's centre, with the haptics toggle 200 above it, so a
        // tap on the screen's centre reaches the sound toggle.
        ui->_sound = MakeToggle("Sound", panel, 0.0f);
        ui->_privacySettings = Rect("PrivacySettings", panel->transform());
        ui->_privacyPolicy = Rect("PrivacyPolicy", panel->transform());
        ui->_termsOfUse = Rect("TermsOfUse", panel->transform());
        eng::Engine::Step();
    }
    // The hook and the device are replaced first, as both point at members of this fixture. Audio
    // shuts down after the base TearDown, in the reverse of SetUp's order.
    void TearDown() override {
        PublisherPages::OpenUrl = [](const std::string& url) { return eng::Application::OpenURL(url); };
        Haptics::UseDevice(nullptr);
        WidgetWorld::TearDown();
        eng::Audio::Shutdown();
        AudioClips::Reset();
    }
    // The Image is added before ColorToggle, which takes the image of its own object. The label is
    // a child that nobody hands to the panel; Init has to find it and fill _hapticsText and
    // _soundText.
    ColorToggle* MakeToggle(const char* name, eng::GameObject* panel, float y) {
        eng::GameObject* go = Rect(name, panel->transform(), {0.0f, y}, {600.0f, 150.0f});
        go->AddComponent<eng::ui::Image>();
        TextOn(Rect(std::string(name) + "Label", go->transform()));
        return go->AddComponent<ColorToggle>();
    }
    sdk::RecordingPublisherPrompts& prompts() {
        return dynamic_cast<sdk::RecordingPublisherPrompts&>(Tessary::Services::OutsideServices::Prompts());
    }

    std::shared_ptr<eng::RecordingHapticsDevice> haptics =
        std::make_shared<eng::RecordingHapticsDevice>(true);
    std::vector<std::string> opened;
    AudioManager* audio = nullptr;
    SettingsUI* ui = nullptr;
};

TEST_F(SettingsTest, InitShowsTheStoredSwitchesAndEndsClosed) {
    // Stored before Init, so the panel must read the saved value rather than assume that both
    // switches are on.
    Settings::ChangeSound(false);
    ui->Init();
    EXPECT_FALSE(ui->IsOpen());
    EXPECT_TRUE(ui->_haptics->IsOn());
    EXPECT_FALSE(ui->_sound->IsOn());
    // These references are found by the panel itself; the assertions stop the test before a
    // missing label is dereferenced.
    ASSERT_TRUE(ui->_hapticsText);
    ASSERT_TRUE(ui->_soundText);
    EXPECT_EQ(ui->_hapticsText->text(), "Vibrate: ON");
    EXPECT_EQ(ui->_hapticsText->color, eng::Color::White());
    EXPECT_EQ(ui->_soundText->text(), "Sound: OFF");
    EXPECT_EQ(ui->_soundText->color, eng::Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(HasCrumb("SettingsUI:: _UpdateUI"));
}

TEST_F(SettingsTest, ToggleOpensAndClosesThePanel) {
    ui->Init();
    ui->Toggle();
    EXPECT_TRUE(ui->IsOpen());
    ui->Toggle();
    EXPECT_FALSE(ui->IsOpen());
}

TEST_F(SettingsTest, HapticsSwitchStoresTheSettingAndPulsesOnlyWhenTurnedOn) {
    ui->Init();
    // The setting must be stored before the pulse is attempted: the pulse then sees haptics off
    // and stays silent. In the reverse order, switching off would still vibrate once.
    ui->ToggleHaptics(false);
    EXPECT_FALSE(Settings::Haptics());
    EXPECT_TRUE(haptics->calls.empty()) << "the pulse obeys the new setting";
    EXPECT_EQ(ui->_hapticsText->text(), "Vibrate: OFF");

    ui->ToggleHaptics(); // flips the stored one
    EXPECT_TRUE(Settings::Haptics());
    ASSERT_EQ(haptics->calls.size(), 1u);
    EXPECT_EQ(haptics->calls[0].type, eng::RecordingHapticsDevice::CallType::Vibrate);
}

TEST_F(SettingsTest, SoundSwitchMutesAndRestoresBothChannels) {
    ui->Init();
    AudioManager::Match();
    ui->ToggleSound(false);
    EXPECT_FALSE(Settings::Sound());
    EXPECT_EQ(eng::Audio::GetVolume(audio->_musicSource), 0.0f);
    EXPECT_EQ(eng::Audio::GetVolume(audio->_sfxSource), 0.0f);
    // Off does more than set the volume to zero: the music stops playing, and the call below has
    // to start it again.
    EXPECT_FALSE(eng::Audio::IsPlaying(audio->_musicSource));
    EXPECT_EQ(ui->_soundText->text(), "Sound: OFF");

    // Without an argument the switch inverts the stored setting, here from off to on.
    ui->ToggleSound();
    EXPECT_TRUE(Settings::Sound());
    EXPECT_EQ(eng::Audio::GetVolume(audio->_sfxSource), 1.0f);
    EXPECT_TRUE(eng::Audio::IsPlaying(audio->_musicSource));
}

// Accepted and Declined both count as answered and give the single dialog button. Unknown and
// NotApplicable give the two links instead, so the two groups are never visible together.
TEST_F(SettingsTest, PrivacyButtonsFollowWhetherTheConsentWasAnswered) {
    struct Case {
        sdk::ConsentState state;
        bool dialog;
    };
    const Case cases[] = {{sdk::ConsentState::Unknown, false},
                          {sdk::ConsentState::Accepted, true},
                          {sdk::ConsentState::Declined, true},
                          {sdk::ConsentState::NotApplicable, false}};
    for (const Case& c : cases) {
        const std::string name = sdk::ConsentStateName(c.state);
        prompts().SetConsentState(c.state);
        // The log is emptied for each case, or a RETURN line left by an earlier state would
        // satisfy the check for this one.
        crash().Clear();
        ui->Open();
        EXPECT_EQ(ui->_privacySettings->activeSelf(), c.dialog) << name;
        EXPECT_EQ(ui->_privacyPolicy->activeSelf(), !c.dialog) << name;
        EXPECT_EQ(ui->_termsOfUse->activeSelf(), !c.dialog) << name;
        EXPECT_TRUE(HasCrumb("SettingsUI:: ShouldShowPrivacySettings: currentConsent = " + name)) << name;
        EXPECT_TRUE(HasCrumb(std::string("SettingsUI:: ShouldShowPrivacySettings: RETURN ") +
                             (c.dialog ? "TRUE" : "FALSE")))
            << name;
    }
}

TEST_F(SettingsTest, LinksOpenThePublisherPagesAndTheDialogGoesToTheSdk) {
    ui->PrivacyPolicy();
    ui->Terms();
    // The whole list is compared, so each link must open exactly one page, and in the order
    // called.
    EXPECT_EQ(opened,
              (std::vector<std::string>{PublisherPages::PrivacyPolicyUrl, PublisherPages::TermsOfUseUrl}));
    EXPECT_TRUE(HasCrumb("SettingsUI:: PrivacySettings -> OPEN: PrivacyPolicy"));
    EXPECT_TRUE(HasCrumb("SettingsUI:: PrivacySettings -> OPEN: TermsOfUse"));

    ui->PrivacySettings();
    EXPECT_EQ(prompts().Named("ShowPrivacySettings").size(), 1u);
}

TEST_F(SettingsTest, ToggleClicksReachThePanelThroughTheAuthoredBinding) {
    ui->Init();
    // The handler holds a Ref, which it tests before use, so a click that comes after the panel is
    // gone does nothing.
    eng::Ref<SettingsUI> panel(ui);
    ui->_sound->_action.Add([panel](bool on) {
        if (panel)
            panel->ToggleSound(on);
    });
    // Init leaves the panel closed, so it has to be opened before a tap can land on it.
    ui->Open();
    input.Tap(At({0.0f, 0.0f})); // the sound toggle
    eng::Engine::RunFrames(3);
    EXPECT_FALSE(Settings::Sound());
    EXPECT_EQ(ui->_soundText->text(), "Sound: OFF");
}

} // namespace
