// Input model: pointer, touches and keys, fed once per frame by an InputSource.
//
// Index
//   KeyCode, TouchPhase, Touch    plain input records
//   GamepadButton, GamepadAxis    a game controller's controls (the standard layout)
//   InputEvent                    what a source delivers (pointer down/move/up, key down/up,
//                                 controller added/removed, button down/up, axis moved)
//   InputSource                   interface: platform backends and the scripted test source
//   ScriptedInputSource           queue events at frames; used by tests and the autoplay bot
//   Input                         static state the game reads (GetKeyDown, touches, mouse)
//   gamepad.h                     Gamepad (controller state) and VirtualPointer (the stick
//                                 and trigger as finger 0)
//
// Coordinates are window pixels with the origin at the bottom-left (y up), like the
// interface's screen space. The mouse is touch 0. The mouse button (and position) is the
// mouse's or, on a touchscreen, that of the first touch (fingers 1, 2, …) that goes down
// while the button is free, until it lifts: the player's finger, whatever SDL numbers it.
// A controller's B button is also the back key (KeyCode::Escape).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/math/math.h"

namespace eng {

enum class KeyCode : int { None = 0, Escape, Space, Return, F11, Backspace, A, D, S, W, Left, Right, Up, Down };

enum class TouchPhase : int { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};
    Vector2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class GamepadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};

// Sticks run -1..1 with y up (pushed away from the player is +1); triggers 0..1.
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Controllers are told apart by a small id (0, 1, …) the source gives each while attached.
inline constexpr int kMaxGamepads = 4;

struct InputEvent {
    enum class Kind : int {
        PointerDown, PointerMove, PointerUp, KeyDown, KeyUp,
        PadAdded, PadRemoved, PadButtonDown, PadButtonUp, PadAxis,
    };
    Kind kind = Kind::PointerMove;
    int fingerId = 0;           // 0 for the mouse
    Vector2 position{0.0f};     // pointer events, window pixels, y up
    KeyCode key = KeyCode::None;
    int pad = 0;                // controller events: which controller, 0..kMaxGamepads-1
    GamepadButton button = GamepadButton::A;
    GamepadAxis axis = GamepadAxis::LeftX;
    float value = 0.0f;         // PadAxis: the raw position, before any dead zone
};

// Delivers the events that happened since the last frame. Called once per frame,
// on the main thread, before anything else of the frame runs.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

// Test and bot input: events queued for a given frame offset from now.
class ScriptedInputSource final : public InputSource {
public:
    void Poll(std::vector<InputEvent>& out) override;

    // Queue an event for `framesFromNow` frames later (0 = the next poll).
    void Push(InputEvent e, int framesFromNow = 0);
    void Tap(Vector2 pos, int framesFromNow = 0);             // down now, up one frame later
    void Down(Vector2 pos, int fingerId = 0, int framesFromNow = 0);
    void Move(Vector2 pos, int fingerId = 0, int framesFromNow = 0);
    void Up(Vector2 pos, int fingerId = 0, int framesFromNow = 0);
    void Key(KeyCode key, int framesFromNow = 0);              // down, up one frame later
    // Controller pad (0..kMaxGamepads-1): attached or removed, a button pressed (down,
    // up one frame later), an axis moved to a raw value.
    void PadAttach(bool attached, int framesFromNow = 0, int pad = 0);
    void PadButton(GamepadButton button, int framesFromNow = 0, int pad = 0);
    void PadAxis(GamepadAxis axis, float value, int framesFromNow = 0, int pad = 0);
    bool Idle() const { return pending_.empty(); }

private:
    struct Pending {
        int frame = 0;
        InputEvent event;
    };
    std::deque<Pending> pending_;
    int frame_ = 0;
};

class Input {
public:
    // Engine side: one call per frame with the source's events and the frame's unscaled
    // time (the virtual pointer moves by it).
    static void BeginFrame(const std::vector<InputEvent>& events, float deltaTime = 1.0f / 60.0f);
    static void Reset();

    // Which kind of device the player used last: a touch or click, or a controller. Keys
    // leave it as it is; the virtual pointer's presses count as the controller.
    enum class Device : int { Pointer, Gamepad };
    static Device lastDevice();
    // A real touch or click went down this frame (not the virtual pointer).
    static bool pointerPressedThisFrame();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    static int touchCount();
    static const Touch& GetTouch(int index);
    static bool touchSupported();
    static void SetTouchSupported(bool supported);

    static Vector2 mousePosition();
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
};

} // namespace eng
