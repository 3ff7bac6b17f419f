/*
 * Merges the attached controllers into one player's input and turns that into pointer events for
 * finger 0. In a frame, BeginGamepadFrame clears the one-frame edges, ApplyGamepadEvent then
 * stores buttons and axes per controller, and StepVirtualPointer reads the merged result last.
 * Dead zones are applied on reading; the stored axes are merely clamped. Pointer events are
 * appended to the caller's list, so the caller decides how they act. Two function-local statics
 * hold the state between frames until ResetGamepad puts it back.
 */
#include "engine/input/gamepad.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr int kButtons = static_cast<int>(GamepadButton::Count);
constexpr int kAxes = static_cast<int>(GamepadAxis::Count);

struct Pad {
    bool attached = false;
    std::array<bool, kButtons> held{};
    std::array<float, kAxes> axes{};
};

// What is held is kept per controller, while down and up are merged across controllers and
// describe this frame alone.
struct PadState {
    std::array<Pad, kMaxGamepads> pads{};
    std::array<bool, kButtons> down{};
    std::array<bool, kButtons> up{};
    bool added = false;
    bool removed = false;
};

struct PointerState {
    bool enabled = false;
    bool aHolds = true;
    bool aLatched = false; // A went down while it held, and is still down
    bool held = false;
    bool active = false;
    bool placed = false;   // has a position (the screen's centre at first use)
    bool holdSpent = false; // a real touch took over mid-hold: that hold must end first
    Vector2 area{540.0f, 960.0f};
    Vector2 position{270.0f, 480.0f};
};

PadState& Pads() {
    static PadState s;
    return s;
}

PointerState& Pointer() {
    static PointerState s;
    return s;
}

bool IsTrigger(GamepadAxis a) { return a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger; }

bool MergedHeld(int button) {
    for (const Pad& p : Pads().pads)
        if (p.attached && p.held[static_cast<size_t>(button)]) return true;
    return false;
}

// The radial dead zone: direction kept, magnitude stretched from the zone's edge.
Vector2 DeadZoned(Vector2 v) {
    const float m = std::sqrt(v.x * v.x + v.y * v.y);
    if (m <= Gamepad::kStickDeadZone) return Vector2(0.0f);
    // A stick at 0.62 becomes (0.62 - 0.24) / 0.76 = 0.5. The cap matters in the corners, where
    // (1, 1) has a length of about 1.41.
    const float scaled = std::min(1.0f, (m - Gamepad::kStickDeadZone) / (1.0f - Gamepad::kStickDeadZone));
    return v * (scaled / m);
}

// The furthest stick wins whole, so x from one controller is never mixed with y from another.
// Squared lengths are enough for the comparison.
Vector2 Stick(GamepadAxis x, GamepadAxis y) {
    Vector2 best(0.0f);
    float bestLength = 0.0f;
    for (const Pad& p : Pads().pads) {
        if (!p.attached) continue;
        const Vector2 v = DeadZoned({p.axes[static_cast<size_t>(x)], p.axes[static_cast<size_t>(y)]});
        const float l = v.x * v.x + v.y * v.y;
        if (l > bestLength) {
            best = v;
            bestLength = l;
        }
    }
    return best;
}

float Trigger(GamepadAxis a) {
    float best = 0.0f;
    for (const Pad& p : Pads().pads)
        if (p.attached) best = std::max(best, p.axes[static_cast<size_t>(a)]);
    if (best <= Gamepad::kTriggerDeadZone) return 0.0f;
    // A trigger at 0.56 becomes (0.56 - 0.12) / 0.88 = 0.5.
    return std::min(1.0f, (best - Gamepad::kTriggerDeadZone) / (1.0f - Gamepad::kTriggerDeadZone));
}

void ReleaseButton(Pad& pad, int b) {
    if (!pad.held[static_cast<size_t>(b)]) return;
    pad.held[static_cast<size_t>(b)] = false;
    // This pad's flag is already cleared, so MergedHeld answers for the other controllers; if one
    // still holds the button, no release is reported.
    if (!MergedHeld(b)) Pads().up[static_cast<size_t>(b)] = true;
}

InputEvent PointerEvent(InputEvent::Kind kind, Vector2 at) {
    InputEvent e;
    e.kind = kind;
    e.fingerId = 0;
    e.position = at;
    return e;
}

} // namespace

// ---------------------------------------------------------------- Gamepad

int Gamepad::connectedCount() {
    int n = 0;
    for (const Pad& p : Pads().pads) n += p.attached ? 1 : 0;
    return n;
}

bool Gamepad::connectedThisFrame() { return Pads().added; }
bool Gamepad::disconnectedThisFrame() { return Pads().removed; }

bool Gamepad::GetButton(GamepadButton b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kButtons && MergedHeld(i);
}

bool Gamepad::GetButtonDown(GamepadButton b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kButtons && Pads().down[static_cast<size_t>(i)];
}

bool Gamepad::GetButtonUp(GamepadButton b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kButtons && Pads().up[static_cast<size_t>(i)];
}

float Gamepad::GetAxis(GamepadAxis a) {
    switch (a) {
    // Each axis comes from the whole stick after the radial dead zone, so an x of 0.2 reads 0
    // alone but not while y is at 0.8.
    case GamepadAxis::LeftX: return leftStick().x;
    case GamepadAxis::LeftY: return leftStick().y;
    case GamepadAxis::RightX: return rightStick().x;
    case GamepadAxis::RightY: return rightStick().y;
    case GamepadAxis::LeftTrigger:
    case GamepadAxis::RightTrigger: return Trigger(a);
    case GamepadAxis::Count: break;
    }
    return 0.0f;
}

Vector2 Gamepad::leftStick() { return Stick(GamepadAxis::LeftX, GamepadAxis::LeftY); }
Vector2 Gamepad::rightStick() { return Stick(GamepadAxis::RightX, GamepadAxis::RightY); }

// ---------------------------------------------------------------- VirtualPointer

void VirtualPointer::SetEnabled(bool on) { Pointer().enabled = on; }
bool VirtualPointer::enabled() { return Pointer().enabled; }
void VirtualPointer::SetAHolds(bool on) { Pointer().aHolds = on; }

void VirtualPointer::SetArea(Vector2 size) {
    PointerState& s = Pointer();
    s.area = glm::max(size, Vector2(1.0f));
    s.position = glm::clamp(s.position, Vector2(0.0f), s.area);
}

Vector2 VirtualPointer::position() { return Pointer().position; }
bool VirtualPointer::held() { return Pointer().held; }
bool VirtualPointer::active() { return Pointer().active; }

// ---------------------------------------------------------------- frame

namespace detail {

void BeginGamepadFrame() {
    PadState& s = Pads();
    s.down.fill(false);
    s.up.fill(false);
    s.added = false;
    s.removed = false;
}

// Input uses the answer to note the last device used: presses and axes beyond their dead zone
// count, releases and attaching do not.
bool ApplyGamepadEvent(const InputEvent& e) {
    if (e.pad < 0 || e.pad >= kMaxGamepads) return false;
    PadState& s = Pads();
    Pad& pad = s.pads[static_cast<size_t>(e.pad)];
    switch (e.kind) {
    case InputEvent::Kind::PadAdded:
        if (!pad.attached) s.added = true;
        pad = Pad{};
        pad.attached = true;
        return false;
    case InputEvent::Kind::PadRemoved:
        if (!pad.attached) return false;
        // Buttons are released one by one before the pad is reset, so a held one can still report
        // its up edge.
        for (int b = 0; b < kButtons; ++b) ReleaseButton(pad, b);
        pad = Pad{};
        s.removed = true;
        return false;
    case InputEvent::Kind::PadButtonDown: {
        const int b = static_cast<int>(e.button);
        if (b < 0 || b >= kButtons) return false;
        // A controller the source never announced (a recording cut at its start) still counts.
        if (!pad.attached) {
            pad.attached = true;
            s.added = true;
        }
        // Tested before held is set, or the press would hide its own edge. A second controller
        // pressing a button already held gives no new down.
        if (!MergedHeld(b)) s.down[static_cast<size_t>(b)] = true;
        pad.held[static_cast<size_t>(b)] = true;
        return true;
    }
    case InputEvent::Kind::PadButtonUp: {
        const int b = static_cast<int>(e.button);
        if (b < 0 || b >= kButtons) return false;
        ReleaseButton(pad, b);
        return false;
    }
    case InputEvent::Kind::PadAxis: {
        const int a = static_cast<int>(e.axis);
        // Non-finite values are dropped here because clamp would let a NaN through.
        if (a < 0 || a >= kAxes || !std::isfinite(e.value)) return false;
        if (!pad.attached) {
            pad.attached = true;
            s.added = true;
        }
        const float v = IsTrigger(e.axis) ? std::clamp(e.value, 0.0f, 1.0f) : std::clamp(e.value, -1.0f, 1.0f);
        pad.axes[static_cast<size_t>(a)] = v;
        return std::fabs(v) > (IsTrigger(e.axis) ? Gamepad::kTriggerDeadZone : Gamepad::kStickDeadZone);
    }
    default: return false;
    }
}

// Calling it again emits nothing, as held is already false. holdSpent keeps a trigger that is
// still pulled from pressing again once the real finger lifts.
void YieldVirtualPointer(std::vector<InputEvent>& out) {
    PointerState& p = Pointer();
    if (p.held) {
        out.push_back(PointerEvent(InputEvent::Kind::PointerUp, p.position));
        p.holdSpent = true;
    }
    p.held = false;
    p.active = false;
}

void StepVirtualPointer(float deltaTime, bool fingerTaken, std::vector<InputEvent>& out) {
    PointerState& p = Pointer();
    // The latch needs A's down edge while aHolds is on, so turning aHolds off later does not break
    // a hold, and turning it on with A already down does not start one.
    if (!Gamepad::GetButton(GamepadButton::A)) p.aLatched = false;
    else if (Gamepad::GetButtonDown(GamepadButton::A) && p.aHolds) p.aLatched = true;
    if (!p.enabled || !Gamepad::connected() || fingerTaken) {
        YieldVirtualPointer(out);
        if (!p.enabled || !Gamepad::connected()) p.aLatched = false;
        return;
    }
    const Vector2 stick = Gamepad::leftStick();
    const bool moved = stick != Vector2(0.0f);
    // Hysteresis: a trigger resting near the threshold must not flicker the press.
    const float trigger = Gamepad::GetAxis(GamepadAxis::RightTrigger);
    // Measured after the dead zone: a trigger at 0.6 presses, 0.4 keeps the press and 0.25
    // releases it.
    bool hold = (p.held ? trigger > 0.3f : trigger > 0.5f) || p.aLatched;
    // A spent hold is forgotten once trigger and latch both let go; until then the next line
    // suppresses it.
    if (!hold) p.holdSpent = false;
    if (p.holdSpent) hold = false;
    if (!p.active && (moved || hold)) {
        p.active = true;
        if (!p.placed) p.position = p.area * 0.5f;
        p.placed = true;
    }
    if (!p.active) return;
    if (moved) {
        const float speed = VirtualPointer::kSpeed * std::max(p.area.x, p.area.y);
        const float m = std::sqrt(stick.x * stick.x + stick.y * stick.y);
        // The stick times its own length gives the squared response: in a 540 by 960 area, full
        // tilt moves 864 pixels a second and half tilt 216.
        p.position = glm::clamp(p.position + stick * m * speed * std::max(0.0f, deltaTime), Vector2(0.0f), p.area);
    }
    // At most one event leaves per step. A down or up already carries the position moved above, so
    // it needs no move beside it.
    if (hold && !p.held) {
        out.push_back(PointerEvent(InputEvent::Kind::PointerDown, p.position));
        p.held = true;
    } else if (!hold && p.held) {
        out.push_back(PointerEvent(InputEvent::Kind::PointerUp, p.position));
        p.held = false;
    } else if (moved) {
        out.push_back(PointerEvent(InputEvent::Kind::PointerMove, p.position));
    }
}

void ResetGamepad() {
    Pads() = PadState{};
    // The area is the screen's, which outlives a world.
    const Vector2 area = Pointer().area;
    // The pointer comes back switched off and inactive, so it has to be enabled again after a
    // reset.
    Pointer() = PointerState{};
    Pointer().area = area;
    Pointer().position = area * 0.5f;
}

} // namespace detail

} // namespace eng
