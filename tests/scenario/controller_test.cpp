// A controller plays the game: real SDL controller events (a virtual controller, pumped by
// an offscreen window as the game's input source) move the focus over the main menu, A
// presses, B goes back; in a level the stick is the finger; a controller lost mid-level
// pauses the game with a notice until it comes back or the player taps on.
#include <gtest/gtest.h>

#include "engine/input/gamepad.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/prefs/prefs.h"
#include "support/shell_world.h"
#include "support/virtual_controller.h"
#include "template/screens/screens.h"
#include "template/shell/controller_pause.h"
#include "template/ui/confirm_ui.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;

namespace {

// Feeds SDL controller events through an offscreen window into the running shell and checks where
// they land: on the focus ring in menus, on the virtual pointer in a level. SetUp creates the
// window, attaches the pad and makes the window the input source; each test then calls Launch
// itself. Press and Focused walk the menu, PlayByController enters a level, and detaching the pad
// there brings up the pause notice that NoticeShowing recognises.
class ControllerPlay : public testing_support::ShellWorld {
protected:
    void SetUp() override {
        ShellWorld::SetUp();
        std::string error;
        window_ = eng::SdlWindow::Create(eng::WindowDesc{.width = 540, .height = 960, .offscreen = true}, &error);
        // A machine that cannot provide the window or the virtual controller skips the test
        // instead of failing it. TearDown still runs after a skip, so it also has to cope with a
        // null window_ or a pad that was never attached.
        if (!window_) GTEST_SKIP() << error;
        if (!pad.Attach()) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
        eng::Engine::SetInputSource(window_.get());
        // Past the first level, without the one-time popups.
        PlayerPrefs::SetInt("FirstRunFlag", 0);
        PlayerPrefs::SetInt("GameData::Level", 2);
        PlayerPrefs::SetInt("FirstTimeEverRateUs", 1);
        PlayerPrefs::SetInt("FirstTimeEverTruck", 1);
        PlayerPrefs::SetInt("FirstTimeEver", 1);
    }
    void TearDown() override {
        pad.Detach();
        ShellWorld::TearDown();
        // The engine was given only a raw pointer to the window, so the window is released last,
        // after the shell has been torn down.
        window_.reset();
    }

    // A press and release, with a few frames for what it does.
    void Press(SDL_GameControllerButton b, int framesAfter = 3) {
        pad.Button(b, true);
        // The button stays down for one whole frame; with press and release in the same frame the
        // game might see no change.
        eng::Engine::RunFrames(1);
        pad.Button(b, false);
        eng::Engine::RunFrames(framesAfter);
    }
    static std::string Focused() {
        eng::GameObject* go = eng::ui::EventSystem::current()->focus().focused();
        return go ? go->name() : std::string("(none)");
    }
    bool NoticeShowing() {
        auto* c = flow->GetConfirmUIRef();
        // The confirm dialog can carry other messages, so being open is not enough: its text must
        // be the pause notice.
        return c && c->IsOpen() && c->_content->text() == Template::ControllerPause::kContent;
    }
    // From the menu into a level by the controller: the ring on PLAY, then A.
    void PlayByController() {
        // The first press only brings up the ring, on Play; it does not move it.
        Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        ASSERT_EQ(Focused(), "Play");
        Press(SDL_CONTROLLER_BUTTON_A);
        // A failed assertion here returns from this helper only, not from the test that called it.
        ASSERT_TRUE(eng::Engine::RunUntil([this] { return eng::SceneManager::GetSceneByBuildIndex(2).IsValid(); }, 600));
        eng::Engine::RunFrames(30);
    }

    testing_support::VirtualController pad;

private:
    std::unique_ptr<eng::SdlWindow> window_;
};

} // namespace

TEST_F(ControllerPlay, TheDpadWalksTheMainMenuAPressesAndBGoesBack) {
    Launch();
    ASSERT_TRUE(flow->_mainMenu->activeInHierarchy());
    EXPECT_FALSE(eng::ui::EventSystem::current()->focus().ringVisible()) << "no ring before the controller is used";

    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), "Play") << "the first press shows the ring on the primary action";
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), "Daily");
    Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(Focused(), "Challenges");
    // Two steps left from Challenges: the first returns to Daily, the second reaches Truck.
    Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(Focused(), "Truck");
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(Focused(), "Play");
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(Focused(), "Settings");

    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), "Customize") << "the button under the gear";
    for (int i = 0; i < 3; ++i) Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(Focused(), "Challenges");
    Press(SDL_CONTROLLER_BUTTON_A, 10);
    ASSERT_TRUE(flow->GetChallengesUIRef()->IsOpen()) << "A presses the focused button";
    EXPECT_NE(Focused(), "Challenges") << "the focus moved into the screen";

    Press(SDL_CONTROLLER_BUTTON_B, 10);
    EXPECT_FALSE(flow->GetChallengesUIRef()->IsOpen()) << "B is back";
    EXPECT_EQ(Focused(), "Challenges") << "the focus returns to the button that opened it";
    EXPECT_FALSE(eng::VirtualPointer::enabled()) << "on the menu the stick moves the focus";

    // The same loss that pauses a level must change nothing on the menu: no notice, and time keeps
    // running.
    pad.Detach();
    eng::Engine::RunFrames(2);
    EXPECT_FALSE(NoticeShowing()) << "only a level pauses";
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(ControllerPlay, InALevelTheStickIsTheFingerAndALostControllerPausesUntilItComesBack) {
    Launch();
    PlayByController();
    ASSERT_TRUE(flow->InGame());
    EXPECT_TRUE(eng::VirtualPointer::enabled());
    // 32767 is the top of SDL's axis range, a trigger pulled fully. The test never lets it go, so
    // the release checked further down can only come from losing the controller.
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    eng::Engine::RunFrames(2);
    EXPECT_TRUE(eng::Input::GetMouseButton(0)) << "the trigger holds finger 0";

    pad.Detach();
    eng::Engine::RunFrames(2);
    ASSERT_TRUE(NoticeShowing());
    EXPECT_EQ(flow->GetConfirmUIRef()->_header->text(), Template::ControllerPause::kHeader);
    // Time scale 0 stops game time, not the frames, so the returning controller is still noticed
    // while paused.
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_FALSE(eng::Input::GetMouseButton(0)) << "the held press let go";
    EXPECT_FALSE(eng::VirtualPointer::enabled()) << "the notice takes the stick";

    ASSERT_TRUE(pad.Attach());
    eng::Engine::RunFrames(2);
    EXPECT_FALSE(NoticeShowing()) << "the controller came back";
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_TRUE(eng::VirtualPointer::enabled());
}

TEST_F(ControllerPlay, ATapOnOKResumesWithoutTheController) {
    Launch();
    PlayByController();
    pad.Detach();
    eng::Engine::RunFrames(2);
    ASSERT_TRUE(NoticeShowing());
    // Taps come from the fixture's own input, not from the window. The switch waits until the
    // notice is up, because the window is what delivers the SDL event of the lost controller.
    eng::Engine::SetInputSource(&input);
    ASSERT_TRUE(Tap("OK"));
    EXPECT_FALSE(NoticeShowing());
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    // OK resumes the same level; it does not leave for the menu.
    EXPECT_TRUE(flow->InGame());
}
