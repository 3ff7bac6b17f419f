// Game controllers: what the attached controllers hold, and the virtual pointer that lets
// a controller stand in for the finger.
//
// Index
//   Gamepad         attached controllers, buttons (held, down, up), axes with dead zones
//   VirtualPointer  the left stick aims and the right trigger (or A) holds, as finger 0
//
// Both are brought up to date by Input::BeginFrame from the frame's events, so a recorded
// run replays them too. Main thread only. Several controllers act as one player: a button
// is held while any controller holds it, a stick reads the one pushed furthest.
#pragma once

#include "engine/input/input.h"
#include "engine/math/math.h"

namespace eng {

class Gamepad {
public:
    // Stick positions inside this radius read as rest (worn sticks never sit at 0);
    // beyond it the range is stretched back to 0..1.
    static constexpr float kStickDeadZone = 0.24f;
    static constexpr float kTriggerDeadZone = 0.12f;

    static bool connected() { return connectedCount() > 0; }
    static int connectedCount();
    // A controller was attached / detached this frame.
    static bool connectedThisFrame();
    static bool disconnectedThisFrame();

    static bool GetButton(GamepadButton button);
    static bool GetButtonDown(GamepadButton button);
    static bool GetButtonUp(GamepadButton button);
    // Dead zones applied: a stick's axes -1..1 (y up), triggers 0..1.
    static float GetAxis(GamepadAxis axis);
    static Vector2 leftStick();
    static Vector2 rightStick();
};

// Finger 0 driven by a controller. Its presses, moves and releases go through the same
// input path as a touch, so the interface and every stage read them as they read a finger.
// A real touch or click takes finger 0 back at once (a held virtual press is released
// first) and keeps it while it is down; the controller takes it again when the stick is
// moved or the trigger pulled anew.
class VirtualPointer {
public:
    // The screen's longer side per second at full tilt; the stick's response is squared
    // for fine aim.
    static constexpr float kSpeed = 0.9f;

    // On where the finger acts on the scene (a level's stages). Off, the stick is left to
    // the interface's focus; turning it off releases a held press.
    static void SetEnabled(bool on);
    static bool enabled();
    // Whether A holds like the trigger. The interface turns it off while its focus ring
    // shows, so A presses the focused button instead. A press that began while A held
    // keeps holding until A is released.
    static void SetAHolds(bool on);
    // The area the pointer stays in (window pixels); the screen size.
    static void SetArea(Vector2 size);

    static Vector2 position();
    static bool held();
    // The controller drives finger 0: it aimed or pressed since the last real touch.
    static bool active();
};

namespace detail {
// Input's side of the frame (engine-internal).
void BeginGamepadFrame();
// Updates the controller state; answers whether the event was the player using it.
bool ApplyGamepadEvent(const InputEvent& e);
// A real pointer is about to act on finger 0: a held virtual press is released into out.
void YieldVirtualPointer(std::vector<InputEvent>& out);
// The virtual pointer's events for this frame into out; fingerTaken: a real finger 0 is down.
void StepVirtualPointer(float deltaTime, bool fingerTaken, std::vector<InputEvent>& out);
void ResetGamepad();
} // namespace detail

} // namespace eng
