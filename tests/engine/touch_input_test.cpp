// Touchscreen fingers through the engine's input path: the first finger down plays the
// mouse button the stages read, the others are touches only, and the mouse or the
// controller never steal a press a finger holds.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/input/gamepad.h"
#include "engine/ui/screen.h"

using namespace eng;

namespace {

class TouchInput : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        Engine::SetInputSource(&input);
        Screen::SetSize(540, 960);
    }
    void TearDown() override { Engine::Shutdown(); }

    struct Button {
        bool down, held, up;
        Vector2 at;
        bool operator==(const Button&) const = default;
    };
    static Button Now() {
        return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0), Input::mousePosition()};
    }
    // Runs one frame with whatever was queued for it.
    static Button Frame() {
        Engine::RunFrames(1);
        return Now();
    }

    ScriptedInputSource input;
};

} // namespace

TEST_F(TouchInput, TheFirstFingerPlaysTheButtonUntilItLifts) {
    const Vector2 a(100.0f, 200.0f), b(300.0f, 700.0f);
    input.Down(a, 1);
    EXPECT_EQ(Frame(), (Button{true, true, false, a}));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_TRUE(Input::pointerPressedThisFrame());

    input.Move(a + Vector2(20.0f, -30.0f), 1);
    EXPECT_EQ(Frame(), (Button{false, true, false, a + Vector2(20.0f, -30.0f)})) << "a drag moves the pointer";

    // A second finger is a touch of its own: it neither moves nor releases the button.
    input.Down(b, 2);
    EXPECT_EQ(Frame(), (Button{false, true, false, a + Vector2(20.0f, -30.0f)}));
    EXPECT_EQ(Input::touchCount(), 2);
    input.Move(b + Vector2(5.0f, 5.0f), 2);
    input.Up(b, 2, 1);
    EXPECT_EQ(Frame(), (Button{false, true, false, a + Vector2(20.0f, -30.0f)}));
    EXPECT_EQ(Frame().held, true);

    input.Up(a, 1);
    EXPECT_EQ(Frame(), (Button{false, false, true, a}));
    EXPECT_EQ(Frame(), (Button{false, false, false, a}));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(TouchInput, AFingerStillDownDoesNotTakeTheButtonWhenTheFirstLifts) {
    input.Down({10.0f, 10.0f}, 1);
    input.Down({50.0f, 50.0f}, 2, 1);
    input.Up({10.0f, 10.0f}, 1, 2);
    Engine::RunFrames(3);
    EXPECT_FALSE(Input::GetMouseButton(0));
    input.Move({60.0f, 60.0f}, 2);
    EXPECT_EQ(Frame(), (Button{false, false, false, Vector2(10.0f, 10.0f)})) << "only a new press takes the free button";
    input.Up({60.0f, 60.0f}, 2);
    input.Down({80.0f, 90.0f}, 3, 1);
    Engine::RunFrames(1);
    EXPECT_EQ(Frame(), (Button{true, true, false, Vector2(80.0f, 90.0f)}));
}

TEST_F(TouchInput, NeitherTheMouseNorTheControllerStealAFingersPress) {
    input.PadAttach(true);
    VirtualPointer::SetEnabled(true);
    input.Down({100.0f, 100.0f}, 1, 1);
    Engine::RunFrames(2);
    input.Move({400.0f, 400.0f}, 0); // the mouse nudged on the desk
    input.PadAxis(GamepadAxis::RightTrigger, 1.0f);
    EXPECT_EQ(Frame(), (Button{false, true, false, Vector2(100.0f, 100.0f)}));
    EXPECT_FALSE(VirtualPointer::held()) << "the trigger waits while a finger holds the press";
    input.Up({100.0f, 100.0f}, 1);
    EXPECT_TRUE(Frame().up);

    // A click while a finger holds the button takes it over; the finger's lift then leaves it held.
    VirtualPointer::SetEnabled(false);
    Engine::RunFrames(2);
    ASSERT_FALSE(Input::GetMouseButton(0));
    input.Down({200.0f, 200.0f}, 1);
    input.Down({250.0f, 250.0f}, 0, 1);
    input.Up({200.0f, 200.0f}, 1, 2);
    Engine::RunFrames(3);
    EXPECT_EQ(Now(), (Button{false, true, false, Vector2(250.0f, 250.0f)}));
    input.Up({250.0f, 250.0f}, 0);
    EXPECT_TRUE(Frame().up);
}
