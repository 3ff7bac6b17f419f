// An SDL virtual game controller: real SDL controller events (added, buttons, axes,
// removed) for whatever pumps SDL's queue — the SdlWindow under test. Needs SDL's
// joystick subsystem running (an SdlWindow starts it).
#pragma once

#include <SDL2/SDL.h>

namespace testing_support {

class VirtualController {
public:
    VirtualController() = default;
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;
    ~VirtualController() { Detach(); }

    // False when SDL cannot make one here (the test should skip).
    bool Attach() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Glacimel test controller";
        index_ = SDL_JoystickAttachVirtualEx(&d);
        if (index_ < 0) return false;
        joystick_ = SDL_JoystickOpen(index_);
        return joystick_ != nullptr;
    }
    void Detach() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }
    // The standard layout: the controller's buttons and axes are the joystick's, in order.
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void Axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
    SDL_JoystickID instance() const { return joystick_ ? SDL_JoystickInstanceID(joystick_) : -1; }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

} // namespace testing_support
