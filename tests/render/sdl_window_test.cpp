// The SDL backend's event pump: real SDL events in, engine input events out.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/sdl/sdl_window.h"
#include "support/virtual_controller.h"

namespace eng {

namespace {

// Drives the window's event translation by pushing hand-built SDL events onto SDL's own queue,
// then polling the window and comparing the engine events that come out by count, order and
// content. The push helpers only queue; nothing is translated until Pump runs, so whatever is
// pushed between two pumps is handled as one poll. The queue belongs to the process rather than to
// the fixture, which is why setup empties it before a test body starts.
class SdlPump : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = SdlWindow::Create(WindowDesc{.width = 100, .height = 200, .offscreen = true}, &error);
        // The skip macro returns from SetUp and the test body is then not run, so the tests may
        // use window_ without a null check.
        if (!window_) GTEST_SKIP() << error;
        std::vector<InputEvent> drain;
        // Throws away whatever creating the window or an earlier test left queued; otherwise the
        // exact event counts below would be off.
        window_->Poll(drain);
    }
    std::vector<InputEvent> Pump() {
        std::vector<InputEvent> out;
        window_->Poll(out);
        return out;
    }
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union and the motion and button structs place x and y differently, so the
        // coordinates must go through the member that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        SDL_PushEvent(&e);
    }
    static void Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    // Touch coordinates are fractions of the window from 0 to 1 with y down, unlike the pixel
    // coordinates given to Mouse.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<SdlWindow> window_;
};

} // namespace

TEST_F(SdlPump, MouseIsFingerZeroWithYUp) {
    // The flipped y values below are measured from this height. A pixel maps to its centre, so y =
    // 20 becomes 200 - 20.5 = 179.5 and the bottom row 199 becomes 0.5.
    ASSERT_EQ(window_->drawableHeight(), 200);
    Mouse(SDL_MOUSEMOTION, 10, 20);
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20); // a second press without release is dropped
    Mouse(SDL_MOUSEBUTTONUP, 30, 199);
    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID); // synthetic, from a touch
    auto ev = Pump();
    // Five events go in and three come out: the repeated press and the touch-made press vanish.
    // Asserted, because the indexing below needs all three.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, InputEvent::Kind::PointerMove);
    EXPECT_EQ(ev[1].kind, InputEvent::Kind::PointerDown);
    EXPECT_EQ(ev[1].fingerId, 0);
    EXPECT_FLOAT_EQ(ev[1].position.x, 10.5f);
    EXPECT_FLOAT_EQ(ev[1].position.y, 200.0f - 20.5f);
    EXPECT_EQ(ev[2].kind, InputEvent::Kind::PointerUp);
    EXPECT_FLOAT_EQ(ev[2].position.y, 0.5f);
}

TEST_F(SdlPump, TouchesGetTheirOwnFingerIds) {
    // Ids are handed out from 1, as 0 is the mouse: 77 gets 1 and 1234 gets 2. Lifting 77 frees 1,
    // which 55 then takes while 1234 still holds 2.
    Finger(SDL_FINGERDOWN, 77, 0.25f, 0.0f);
    Finger(SDL_FINGERDOWN, 1234, 0.5f, 0.5f);
    Finger(SDL_FINGERMOTION, 77, 0.3f, 0.1f);
    Finger(SDL_FINGERUP, 77, 0.3f, 0.1f);
    Finger(SDL_FINGERMOTION, 999, 0.3f, 0.1f); // never went down
    Finger(SDL_FINGERDOWN, 55, 0.1f, 0.9f);    // takes the freed id
    auto ev = Pump();
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].fingerId, 1);
    // 0.25 of the 100 pixel width is 25, and the top edge, y = 0, flips to the full height of 200.
    EXPECT_FLOAT_EQ(ev[0].position.x, 25.0f);
    EXPECT_FLOAT_EQ(ev[0].position.y, 200.0f);
    EXPECT_EQ(ev[1].fingerId, 2);
    EXPECT_EQ(ev[2].kind, InputEvent::Kind::PointerMove);
    EXPECT_EQ(ev[2].fingerId, 1);
    EXPECT_EQ(ev[3].kind, InputEvent::Kind::PointerUp);
    EXPECT_EQ(ev[4].fingerId, 1);
}

TEST_F(SdlPump, KeysMapAndRepeatsAreDropped) {
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_ESCAPE, true);
    Key(SDL_KEYUP, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_AC_BACK);
    Key(SDL_KEYDOWN, SDLK_F1); // not a key the game knows
    Key(SDL_KEYDOWN, SDLK_SPACE);
    auto ev = Pump();
    // Six go in; the repeat and F1 are dropped.
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(ev[0].key, KeyCode::Escape);
    EXPECT_EQ(ev[1].kind, InputEvent::Kind::KeyUp);
    EXPECT_EQ(ev[2].key, KeyCode::Escape) << "the back key";
    EXPECT_EQ(ev[3].key, KeyCode::Space);
}

TEST_F(SdlPump, AControllerArrivesAsPadEventsWithStickYUpAndOneMoveAPoll) {
    testing_support::VirtualController pad;
    if (!pad.Attach()) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
    auto ev = Pump();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, InputEvent::Kind::PadAdded);
    EXPECT_EQ(ev[0].pad, 0);

    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 8000);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 16384); // the same poll: only the last counts
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ev = Pump();
    // Four inputs give three events, since the two stick moves merge into one.
    ASSERT_EQ(ev.size(), 3u);
    // Looks events up by kind, so the test does not depend on their order within a poll; axis
    // matters only for PadAxis. It captures ev by reference and so searches the latest pump. A
    // miss records a failure and returns a default event.
    auto find = [&](InputEvent::Kind kind, GamepadAxis axis = GamepadAxis::LeftX) {
        for (const InputEvent& e : ev)
            if (e.kind == kind && (kind != InputEvent::Kind::PadAxis || e.axis == axis)) return e;
        ADD_FAILURE() << "missing event kind " << static_cast<int>(kind);
        return InputEvent{};
    };
    EXPECT_EQ(find(InputEvent::Kind::PadButtonDown).button, GamepadButton::DpadDown);
    // 16384 is about half of the 32767 range, with the sign flipped; the earlier 8000 would have
    // given about -0.24.
    EXPECT_NEAR(find(InputEvent::Kind::PadAxis, GamepadAxis::LeftY).value, -0.5f, 1e-3f) << "down on the stick is negative y";
    EXPECT_FLOAT_EQ(find(InputEvent::Kind::PadAxis, GamepadAxis::RightTrigger).value, 1.0f);

    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    ev = Pump();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, InputEvent::Kind::PadButtonUp);
    pad.Detach();
    ev = Pump();
    // Detaching may yield other events first, so only the last one is checked, and back() needs a
    // non-empty vector.
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().kind, InputEvent::Kind::PadRemoved);
    EXPECT_EQ(ev.back().pad, 0);
}

TEST_F(SdlPump, WindowEventsReachTheStructAndTheCallbacks) {
    int quits = 0;
    std::vector<bool> focus, pause;
    window_->onQuit = [&] { ++quits; };
    window_->onFocus = [&](bool f) { focus.push_back(f); };
    window_->onPause = [&](bool p) { pause.push_back(p); };
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the same variable can be altered and pushed again.
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&e);
    Pump();
    EXPECT_TRUE(window_->events().focusChanged);
    EXPECT_FALSE(window_->events().hasFocus);
    EXPECT_TRUE(window_->events().paused);
    EXPECT_EQ(focus, std::vector<bool>{false});
    EXPECT_EQ(pause, std::vector<bool>{true});
    Pump();
    EXPECT_FALSE(window_->events().focusChanged) << "changes are reported once";
    e = SDL_Event{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // Polled twice on purpose: the flag must survive the second, empty poll while the callback
    // count stays at one.
    Pump();
    Pump();
    EXPECT_TRUE(window_->events().quit) << "quit stays set";
    EXPECT_EQ(quits, 1);
}

} // namespace eng
