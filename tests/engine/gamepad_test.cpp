// Controllers through the engine's input path: dead zones, several controllers as one
// player, B as the back key, and the virtual pointer that aims and holds as finger 0.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/input/gamepad.h"
#include "engine/ui/screen.h"

using namespace eng;

namespace {

// Each test gets a freshly started engine fed by its own scripted source. SetUp ends with one
// frame so that the attach event is consumed before the test body and cannot show up in its first
// checks. TearDown shuts the engine down while the input member still exists, because the engine
// was given only its address.
class GamepadInput : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        Engine::SetInputSource(&input);
        Screen::SetSize(540, 960);
        input.PadAttach(true);
        Engine::RunFrames(1);
    }
    void TearDown() override { Engine::Shutdown(); }

    // Frames at 1/60 s of unscaled time each.
    static void Run(int frames) { Engine::RunFrames(frames); }
    // Searches by finger id, not by index, and gives null when finger 0 is not down. Callers
    // assert on null before reading, and ask again after each Run because the touch list belongs
    // to Input and changes with the frames.
    static const Touch* Finger0() {
        for (int i = 0; i < Input::touchCount(); ++i)
            if (Input::GetTouch(i).fingerId == 0) return &Input::GetTouch(i);
        return nullptr;
    }

    ScriptedInputSource input;
};

} // namespace

TEST_F(GamepadInput, DeadZonesReadAsRestAndStretchTheRestOfTheRange) {
    struct Case {
        GamepadAxis axis;
        float raw;
        float reads;
    };
    // The expected values follow from rescaling what lies beyond the zone. For a stick with a zone
    // of 0.24, 0.62 reads (0.62 - 0.24) / 0.76 = 0.5; for a trigger with 0.12, 0.56 reads (0.56 -
    // 0.12) / 0.88 = 0.5. The sign of the raw value is kept.
    const Case cases[] = {
        {GamepadAxis::LeftX, 0.2f, 0.0f},        {GamepadAxis::LeftX, -0.62f, -0.5f},
        {GamepadAxis::LeftY, 1.0f, 1.0f},        {GamepadAxis::RightX, 0.24f, 0.0f},
        {GamepadAxis::RightTrigger, 0.1f, 0.0f}, {GamepadAxis::RightTrigger, 0.56f, 0.5f},
        {GamepadAxis::LeftTrigger, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        input.PadAxis(c.axis, c.raw);
        Run(1);
        EXPECT_NEAR(Gamepad::GetAxis(c.axis), c.reads, 1e-4f) << static_cast<int>(c.axis) << " at " << c.raw;
        // Back to rest before the next case: the stick zone is measured on both axes together, so
        // a leftover LeftX would change what LeftY reads.
        input.PadAxis(c.axis, 0.0f);
        Run(1);
    }
    // The zone is round: a diagonal keeps its direction.
    input.PadAxis(GamepadAxis::LeftX, 0.6f);
    input.PadAxis(GamepadAxis::LeftY, 0.6f);
    Run(1);
    const Vector2 s = Gamepad::leftStick();
    EXPECT_NEAR(s.x, s.y, 1e-6f);
    // With both axes at 0.6 the length is sqrt(0.72), about 0.849, so the rescaled stick is about
    // 0.609 / 0.76 = 0.80 long.
    EXPECT_NEAR(glm::length(s), (std::sqrt(0.72f) - Gamepad::kStickDeadZone) / (1.0f - Gamepad::kStickDeadZone), 1e-4f);
}

TEST_F(GamepadInput, TwoControllersActAsOneAndARemovedOneLetsGo) {
    InputEvent down;
    down.kind = InputEvent::Kind::PadButtonDown;
    down.button = GamepadButton::X;
    input.Push(down);
    down.pad = 1;
    // Pad 1 presses one frame after pad 0, so the second of the two frames sees a new press of a
    // button that is already held.
    input.Push(down, 1);
    Run(2);
    EXPECT_EQ(Gamepad::connectedCount(), 2) << "a controller never announced counts from its first press";
    EXPECT_TRUE(Gamepad::GetButton(GamepadButton::X));
    EXPECT_FALSE(Gamepad::GetButtonDown(GamepadButton::X)) << "already held by the other one";

    InputEvent up = down;
    up.kind = InputEvent::Kind::PadButtonUp;
    // The copy still carries pad 1, so it is pointed back at pad 0. Pad 1 goes on holding X, which
    // is why no release is reported yet.
    up.pad = 0;
    input.Push(up);
    Run(1);
    EXPECT_TRUE(Gamepad::GetButton(GamepadButton::X));
    EXPECT_FALSE(Gamepad::GetButtonUp(GamepadButton::X));

    // Pad 1 is now the last holder of X, so its removal has to produce the release that no button
    // event will bring.
    input.PadAttach(false, 0, 1);
    Run(1);
    EXPECT_TRUE(Gamepad::disconnectedThisFrame());
    EXPECT_TRUE(Gamepad::GetButtonUp(GamepadButton::X)) << "what a removed controller held is released";
    EXPECT_FALSE(Gamepad::GetButton(GamepadButton::X));
    EXPECT_EQ(Gamepad::connectedCount(), 1);
}

TEST_F(GamepadInput, BIsTheBackKey) {
    // One PadButton call scripts the press and, a frame later, the release, so Escape goes down
    // and up over the two frames.
    input.PadButton(GamepadButton::B);
    Run(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_EQ(Input::lastDevice(), Input::Device::Gamepad);
    Run(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

// Nothing here calls SetEnabled, so the test also relies on the pointer being off when the engine
// starts.
TEST_F(GamepadInput, OffTheVirtualPointerLeavesFingerZeroAlone) {
    input.PadAxis(GamepadAxis::RightTrigger, 1.0f);
    input.PadAxis(GamepadAxis::LeftX, 1.0f);
    Run(5);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(VirtualPointer::active());
}

TEST_F(GamepadInput, TheStickAimsAndTheTriggerHoldsFingerZero) {
    VirtualPointer::SetEnabled(true);
    input.PadAxis(GamepadAxis::LeftX, 1.0f);
    // The expected travel is 864 px a second, or 14.4 px a frame: 144 px in 10 frames, from x =
    // 270 to 414. That is short of the 540 px width, so the screen edge plays no part.
    Run(10);
    // From the screen's centre at 0.9 of 960 px a second for 10 frames.
    EXPECT_NEAR(VirtualPointer::position().x, 270.0f + 0.9f * 960.0f * 10.0f / 60.0f, 0.5f);
    EXPECT_FLOAT_EQ(VirtualPointer::position().y, 480.0f);
    EXPECT_EQ(Input::mousePosition(), VirtualPointer::position()) << "aiming moves finger 0 without pressing";
    EXPECT_EQ(Input::touchCount(), 0);

    // The stick goes to rest before the trigger is pulled, so the press begins where the aim
    // stopped.
    input.PadAxis(GamepadAxis::LeftX, 0.0f);
    input.PadAxis(GamepadAxis::RightTrigger, 1.0f);
    Run(1);
    ASSERT_NE(Finger0(), nullptr);
    EXPECT_EQ(Finger0()->phase, TouchPhase::Began);
    EXPECT_EQ(Finger0()->position, VirtualPointer::position());
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::pointerPressedThisFrame()) << "not a real touch";

    input.PadAxis(GamepadAxis::LeftY, -0.5f);
    Run(3);
    ASSERT_NE(Finger0(), nullptr);
    EXPECT_EQ(Finger0()->phase, TouchPhase::Moved);
    EXPECT_LT(Finger0()->position.y, 480.0f) << "a held press drags";
    input.PadAxis(GamepadAxis::LeftY, 0.0f);
    // Raw 0.45 must keep the hold and raw 0.2 must end it, so the release point lies somewhere
    // between the two.
    input.PadAxis(GamepadAxis::RightTrigger, 0.45f);
    Run(2);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "a trigger easing off a little keeps holding";
    input.PadAxis(GamepadAxis::RightTrigger, 0.2f);
    // One frame only, to meet finger 0 while its phase is still Ended.
    Run(1);
    ASSERT_NE(Finger0(), nullptr);
    EXPECT_EQ(Finger0()->phase, TouchPhase::Ended);

    // The pointer stays on the screen.
    input.PadAxis(GamepadAxis::LeftX, -1.0f);
    // At 14.4 px a frame, 120 frames would cover 1728 px, far more than the 414 px to the left
    // edge, so x has to stop at exactly 0.
    Run(120);
    EXPECT_FLOAT_EQ(VirtualPointer::position().x, 0.0f);
}

TEST_F(GamepadInput, AHoldsUnlessTheInterfaceTookItAndAPressKeepsItsMeaning) {
    VirtualPointer::SetEnabled(true);
    VirtualPointer::SetAHolds(false);
    // Pushed as a bare event because PadButton would also script the release, and this press has
    // to stay down.
    input.Push({InputEvent::Kind::PadButtonDown, 0, {}, KeyCode::None, 0, GamepadButton::A});
    Run(1);
    // Turned on while A is still down: what a press means is settled in the frame it begins, not
    // looked up again later.
    VirtualPointer::SetAHolds(true);
    Run(2);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "a press the interface took never becomes a hold";
    input.Push({InputEvent::Kind::PadButtonUp, 0, {}, KeyCode::None, 0, GamepadButton::A});
    // The new press comes a frame after the release, so it counts as a fresh one and is judged
    // with A allowed to hold.
    input.Push({InputEvent::Kind::PadButtonDown, 0, {}, KeyCode::None, 0, GamepadButton::A}, 1);
    Run(2);
    EXPECT_TRUE(Input::GetMouseButton(0));
    VirtualPointer::SetAHolds(false);
    Run(2);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "a hold that began keeps holding";
}

TEST_F(GamepadInput, ARealTouchTakesFingerZeroBackAndALostControllerLetsGo) {
    VirtualPointer::SetEnabled(true);
    input.PadAxis(GamepadAxis::RightTrigger, 1.0f);
    Run(2);
    ASSERT_TRUE(VirtualPointer::held());
    // The touch lands while the trigger is holding the same finger. It must start a new press with
    // phase Began at its own position, not drag the virtual one there.
    input.Down({40.0f, 50.0f});
    Run(1);
    ASSERT_NE(Finger0(), nullptr);
    EXPECT_EQ(Finger0()->position, Vector2(40.0f, 50.0f));
    EXPECT_EQ(Finger0()->phase, TouchPhase::Began);
    EXPECT_FALSE(VirtualPointer::held());
    EXPECT_TRUE(Input::pointerPressedThisFrame());
    EXPECT_EQ(Input::lastDevice(), Input::Device::Pointer);
    input.Up({40.0f, 50.0f});
    Run(2);

    // The trigger, still pulled, is not a new press: only using it again takes finger 0.
    EXPECT_FALSE(Input::GetMouseButton(0));
    input.PadAxis(GamepadAxis::RightTrigger, 0.0f);
    // The pull is delayed by a frame so that the trigger is seen at rest first; that is what makes
    // it a new press.
    input.PadAxis(GamepadAxis::RightTrigger, 1.0f, 1);
    Run(2);
    EXPECT_TRUE(Input::GetMouseButton(0));
    input.PadAttach(false);
    Run(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "a controller pulled out mid-hold releases its press";
    EXPECT_FALSE(VirtualPointer::active());
}
