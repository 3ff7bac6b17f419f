#include "engine/input/input.h"

#include <algorithm>
#include <array>

#include "engine/input/gamepad.h"

namespace eng {

namespace {

constexpr int kKeyCount = 32;

struct InputState {
    std::array<bool, kKeyCount> held{};
    std::array<bool, kKeyCount> down{};
    std::array<bool, kKeyCount> up{};
    std::vector<Touch> touches;      // active this frame, including those that ended this frame
    Vector2 mouse{0.0f};
    bool mouseHeld = false;
    bool mouseDown = false;
    bool mouseUp = false;
    bool touchSupported = false;
    bool pointerPressed = false;
    bool realFinger0 = false; // a real touch or the mouse holds the button (not the virtual pointer)
    // The touchscreen finger (id ≥ 1) that plays the mouse button while it is down, or -1.
    // Phones deliver only fingers; the stages read button 0, so the first finger down
    // while nothing holds the button is the player's finger, as a single touch is.
    int mouseFinger = -1;
    Input::Device lastDevice = Input::Device::Pointer;
};

InputState& State() {
    static InputState s;
    return s;
}

// The virtual pointer's events of a frame; reused, so a steady frame allocates nothing.
std::vector<InputEvent>& Synthetic() {
    static std::vector<InputEvent> s;
    return s;
}

bool IsPad(InputEvent::Kind k) { return k >= InputEvent::Kind::PadAdded; }

int KeyIndex(KeyCode k) { return std::clamp(static_cast<int>(k), 0, kKeyCount - 1); }

Touch* FindTouch(int id) {
    for (auto& t : State().touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

} // namespace

void ScriptedInputSource::Poll(std::vector<InputEvent>& out) {
    while (!pending_.empty() && pending_.front().frame <= frame_) {
        out.push_back(pending_.front().event);
        pending_.pop_front();
    }
    ++frame_;
}

void ScriptedInputSource::Push(InputEvent e, int framesFromNow) {
    Pending p{frame_ + std::max(0, framesFromNow), e};
    // Keep the queue ordered by frame; equal frames keep insertion order.
    auto it = std::upper_bound(pending_.begin(), pending_.end(), p,
                               [](const Pending& a, const Pending& b) { return a.frame < b.frame; });
    pending_.insert(it, p);
}

void ScriptedInputSource::Tap(Vector2 pos, int framesFromNow) {
    Down(pos, 0, framesFromNow);
    Up(pos, 0, framesFromNow + 1);
}

void ScriptedInputSource::Down(Vector2 pos, int fingerId, int framesFromNow) {
    Push({InputEvent::Kind::PointerDown, fingerId, pos, KeyCode::None}, framesFromNow);
}
void ScriptedInputSource::Move(Vector2 pos, int fingerId, int framesFromNow) {
    Push({InputEvent::Kind::PointerMove, fingerId, pos, KeyCode::None}, framesFromNow);
}
void ScriptedInputSource::Up(Vector2 pos, int fingerId, int framesFromNow) {
    Push({InputEvent::Kind::PointerUp, fingerId, pos, KeyCode::None}, framesFromNow);
}
void ScriptedInputSource::Key(KeyCode key, int framesFromNow) {
    Push({InputEvent::Kind::KeyDown, 0, {}, key}, framesFromNow);
    Push({InputEvent::Kind::KeyUp, 0, {}, key}, framesFromNow + 1);
}

namespace {

void ApplyKey(KeyCode key, bool down) {
    InputState& s = State();
    const int i = KeyIndex(key);
    if (down) {
        if (!s.held[i]) s.down[i] = true;
        s.held[i] = true;
    } else {
        s.held[i] = false;
        s.up[i] = true;
    }
}

// Whether this pointer event drives the mouse button and position: the mouse itself, or
// the touch that took the button (taking it now when it goes down onto a free button).
bool DrivesMouse(const InputEvent& e) {
    InputState& s = State();
    if (e.fingerId == 0) {
        if (e.kind == InputEvent::Kind::PointerDown) s.mouseFinger = -1; // a click takes the button over
        return s.mouseFinger < 0; // a mouse nudged meanwhile leaves the finger's press alone
    }
    if (e.kind == InputEvent::Kind::PointerDown && !s.mouseHeld) s.mouseFinger = e.fingerId;
    return e.fingerId == s.mouseFinger;
}

// Returns whether the event drove the mouse button and position.
bool ApplyPointer(const InputEvent& e) {
    InputState& s = State();
    const bool mouse = DrivesMouse(e);
    switch (e.kind) {
    case InputEvent::Kind::PointerDown: {
        if (mouse) {
            s.mouse = e.position;
            s.mouseDown = true;
            s.mouseHeld = true;
        }
        Touch* t = FindTouch(e.fingerId);
        if (!t) {
            s.touches.push_back({e.fingerId, e.position, Vector2(0.0f), TouchPhase::Began});
        } else {
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            t->phase = TouchPhase::Began;
        }
        break;
    }
    case InputEvent::Kind::PointerMove: {
        if (mouse) s.mouse = e.position;
        if (Touch* t = FindTouch(e.fingerId)) {
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
    }
    case InputEvent::Kind::PointerUp: {
        if (mouse) {
            s.mouse = e.position;
            s.mouseUp = true;
            s.mouseHeld = false;
            s.mouseFinger = -1;
        }
        if (Touch* t = FindTouch(e.fingerId)) {
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            t->phase = TouchPhase::Ended;
        }
        break;
    }
    default: break;
    }
    return mouse;
}

} // namespace

void ScriptedInputSource::PadAttach(bool attached, int framesFromNow, int pad) {
    InputEvent e;
    e.kind = attached ? InputEvent::Kind::PadAdded : InputEvent::Kind::PadRemoved;
    e.pad = pad;
    Push(e, framesFromNow);
}

void ScriptedInputSource::PadButton(GamepadButton button, int framesFromNow, int pad) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadButtonDown;
    e.pad = pad;
    e.button = button;
    Push(e, framesFromNow);
    e.kind = InputEvent::Kind::PadButtonUp;
    Push(e, framesFromNow + 1);
}

void ScriptedInputSource::PadAxis(GamepadAxis axis, float value, int framesFromNow, int pad) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadAxis;
    e.pad = pad;
    e.axis = axis;
    e.value = value;
    Push(e, framesFromNow);
}

void Input::BeginFrame(const std::vector<InputEvent>& events, float deltaTime) {
    InputState& s = State();
    s.down.fill(false);
    s.up.fill(false);
    s.mouseDown = false;
    s.mouseUp = false;
    s.pointerPressed = false;
    detail::BeginGamepadFrame();
    // Touches that ended last frame are gone; the rest become stationary until moved.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0.0f);
    }
    std::vector<InputEvent>& synthetic = Synthetic();
    synthetic.clear();
    // A real press takes finger 0 back from the controller before it acts.
    if (std::any_of(events.begin(), events.end(), [](const InputEvent& e) { return e.kind == InputEvent::Kind::PointerDown; }))
        detail::YieldVirtualPointer(synthetic);
    for (const InputEvent& e : synthetic) ApplyPointer(e);
    for (const InputEvent& e : events) {
        if (IsPad(e.kind)) {
            if (detail::ApplyGamepadEvent(e)) s.lastDevice = Device::Gamepad;
        } else if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp) {
            ApplyKey(e.key, e.kind == InputEvent::Kind::KeyDown);
        } else {
            // A mouse nudged on the desk must not drag the controller's held press.
            if (e.kind == InputEvent::Kind::PointerMove && e.fingerId == 0 && VirtualPointer::held()) continue;
            if (e.kind == InputEvent::Kind::PointerDown) {
                s.pointerPressed = true;
                s.lastDevice = Device::Pointer;
            }
            if (ApplyPointer(e) && e.kind != InputEvent::Kind::PointerMove) s.realFinger0 = s.mouseHeld;
        }
    }
    // B is the back key.
    if (Gamepad::GetButtonDown(GamepadButton::B)) ApplyKey(KeyCode::Escape, true);
    if (Gamepad::GetButtonUp(GamepadButton::B) && !Gamepad::GetButton(GamepadButton::B)) ApplyKey(KeyCode::Escape, false);
    synthetic.clear();
    detail::StepVirtualPointer(deltaTime, s.realFinger0, synthetic);
    for (const InputEvent& e : synthetic) ApplyPointer(e);
}

void Input::Reset() {
    State() = InputState{};
    detail::ResetGamepad();
}

Input::Device Input::lastDevice() { return State().lastDevice; }
bool Input::pointerPressedThisFrame() { return State().pointerPressed; }

bool Input::GetKeyDown(KeyCode key) { return State().down[KeyIndex(key)]; }
bool Input::GetKey(KeyCode key) { return State().held[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) { return State().up[KeyIndex(key)]; }

int Input::touchCount() { return static_cast<int>(State().touches.size()); }
const Touch& Input::GetTouch(int index) {
    static const Touch kNone{};
    auto& t = State().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return kNone;
    return t[static_cast<size_t>(index)];
}
bool Input::touchSupported() { return State().touchSupported; }
void Input::SetTouchSupported(bool supported) { State().touchSupported = supported; }

Vector2 Input::mousePosition() { return State().mouse; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().mouseDown; }
bool Input::GetMouseButton(int button) { return button == 0 && State().mouseHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().mouseUp; }

} // namespace eng
