// SDL2 window, GL context and event pump.
#include "engine/platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/debug.h"

namespace eng {

namespace {

// The window is kept as an untyped pointer; this gives it back its SDL type.
SDL_Window* Win(void* w) { return static_cast<SDL_Window*>(w); }

// Letters go by key code, so they follow the user's keyboard layout rather than the key's
// position. The back key is tested by scancode first and so becomes Escape whatever its key code.
// None tells Poll to drop the key.
KeyCode MapKey(SDL_Keycode k, SDL_Scancode sc) {
    if (sc == SDL_SCANCODE_AC_BACK) return KeyCode::Escape;
    switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_a: return KeyCode::A;
    case SDLK_d: return KeyCode::D;
    case SDLK_s: return KeyCode::S;
    case SDLK_w: return KeyCode::W;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    default: return KeyCode::None;
    }
}

void* LoadGl(const char* name) { return SDL_GL_GetProcAddress(name); }

// SDL's button and axis orders are ours for the standard layout.
static_assert(SDL_CONTROLLER_BUTTON_A == static_cast<int>(GamepadButton::A));
// Poll casts SDL's button and axis numbers straight to our enums, so a shifted order must stop the
// build instead of turning one button into another.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(GamepadButton::DpadRight));
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT == static_cast<int>(GamepadAxis::RightTrigger));

// Turns a raw axis reading into -1..1. The raw range is lopsided: -32768 / 32767 is just below -1,
// which the clamp cuts off. A stick y of 32767 (fully down) comes out as -1; the x axes and
// triggers keep their sign.
float AxisValue(int axis, Sint16 raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    // SDL's stick y grows downwards; ours grows up, like the screen's.
    return axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY ? -v : v;
}

} // namespace

// Ask for GL functions only after Create has succeeded: SDL's lookup expects a current context.
GlProcLoader SdlWindow::GlLoader() { return &LoadGl; }

// Works in the order SDL demands: hints before the video subsystem starts, GL attributes before
// the window, the window before its context. On failure it returns null and, if error is given,
// stores the failed step with SDL's message. Missing controllers or vsync are only logged.
std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowDesc& desc, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<SdlWindow> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    // Touches and the mouse are told apart by us: no synthetic events either way.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Offscreen must win over an SDL_VIDEODRIVER in the environment (which outranks plain
    // hints); a windowed run leaves the user's choice alone.
    if (desc.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video");

    // From here on an early return runs the destructor, which releases whatever the members say
    // was acquired. Each member is therefore set only once its step has succeeded.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->offscreen_ = desc.offscreen;
    // Controllers are optional: without them the game still plays by touch and mouse.
    // SDL drops controller input while no window has the keyboard focus; an offscreen
    // surface never has it, and its runs are driven from outside.
    if (desc.offscreen) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Remembered so that the destructor quits this subsystem only if it was started here.
    w->controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!w->controllers_) Debug::Log(std::string("platform: no game controllers: ") + SDL_GetError());
    // SDL reads these attributes when it creates the window and the context; setting them later
    // would not affect either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // No stencil: the screen's depth format then matches the renderer's depth textures,
    // so camera depth can be copied from it.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A zero or negative size is raised to 1.
    int width = std::max(1, desc.width), height = std::max(1, desc.height);
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, flags);
    if (!window) {
        // window_ is still null, so the destructor will skip the video subsystem; it has to be
        // quit here. The controller subsystem is still left to the destructor.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("window");
    }
    w->window_ = window;
    w->fullscreen_ = desc.fullscreen;
    SDL_GLContext ctx = SDL_GL_CreateContext(window);
    if (!ctx) return fail("OpenGL 3.3 core context"); // the destructor releases the window
    w->context_ = ctx;
    SDL_GL_MakeCurrent(window, ctx);
    // The swap interval belongs to the current context, so it is set after SDL_GL_MakeCurrent. A
    // failure is worth a warning only if vsync was asked for.
    if (!desc.offscreen && SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0) != 0 && desc.vsync)
        Debug::LogWarning(std::string("platform: no vsync: ") + SDL_GetError());

    using GetString = const unsigned char* (*)(unsigned int);
    // glGetString is looked up at run time, so this file needs no GL header. A missing string
    // shows as "?" in the description.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString) {
        const char* r = reinterpret_cast<const char*>(getString(0x1F01)); // GL_RENDERER
        const char* v = reinterpret_cast<const char*>(getString(0x1F02)); // GL_VERSION
        w->glDescription_ = std::string(r ? r : "?") + " / " + (v ? v : "?");
    }
    return w;
}

// Undoes Create in reverse: open controllers go before their subsystem, and the context before the
// window. The video subsystem is quit only along with a window, since Create has already quit it
// when the window could not be made.
SdlWindow::~SdlWindow() {
    for (PadSlot& p : pads_)
        if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) {
        SDL_DestroyWindow(Win(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

// Converts SDL window coordinates (origin top left, window units) to drawable pixels with the
// origin at the bottom left. In an 800x600 window with a 1600x1200 drawable both scales are 2: the
// mouse at (0, 0) becomes (1, 1199) and at (799, 599) becomes (1599, 1).
Vector2 SdlWindow::ToDrawable(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(Win(window_), &ww, &wh);
    float sx = static_cast<float>(drawableWidth()) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(drawableHeight()) / static_cast<float>(std::max(1, wh));
    // Pixel centres, flipped so y grows upwards.
    return {(x + 0.5f) * sx, static_cast<float>(drawableHeight()) - (y + 0.5f) * sy};
}

// Gives SDL's finger ids, which can be any 64-bit number, small pointer ids that stay the same
// while the finger is down. Without create, an unknown finger yields -1 and Poll ignores its
// event.
int SdlWindow::FingerFor(int64_t sdlFinger, bool create) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest free id from 1 up; 0 is the mouse.
    int id = 1;
    // Each clash raises id and starts the search over, because the map isn't ordered by pointer
    // id. With 1 and 3 taken, 1 clashes, 2 passes a full round and is returned.
    for (bool taken = true; taken; ) {
        taken = false;
        for (const auto& [k, v] : fingers_)
            if (v == id) {
                taken = true;
                ++id;
                break;
            }
    }
    fingers_[sdlFinger] = id;
    return id;
}

// Finds the player slot of an open controller by SDL's instance id, or -1. Empty slots are skipped
// whatever instance value they hold.
int SdlWindow::PadFor(int32_t instanceId) const {
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].controller && pads_[i].instance == instanceId) return static_cast<int>(i);
    return -1;
}

// Puts a newly announced controller into the lowest free slot and reports that slot as the pad
// number, so one plugged in after another was removed can take over its number. deviceIndex is
// SDL's position in the current device list, not the instance id that later events carry.
void SdlWindow::OpenController(int deviceIndex, std::vector<InputEvent>& out) {
    if (PadFor(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0) return; // announced twice
    size_t slot = 0;
    while (slot < pads_.size() && pads_[slot].controller) ++slot;
    if (slot == pads_.size()) return; // more controllers than players
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Debug::LogWarning(std::string("platform: cannot open the controller: ") + SDL_GetError());
        return;
    }
    // The instance id is stored since button, axis and removal events name the controller by it.
    pads_[slot] = {gc, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc))};
    const char* name = SDL_GameControllerName(gc);
    Debug::Log(std::string("platform: controller ") + std::to_string(slot) + ": " + (name ? name : "unnamed"));
    InputEvent e;
    e.kind = InputEvent::Kind::PadAdded;
    e.pad = static_cast<int>(slot);
    out.push_back(e);
}

// Frees the slot and reports PadRemoved. A controller that never got a slot isn't found, so its
// removal produces no event.
void SdlWindow::CloseController(int32_t instanceId, std::vector<InputEvent>& out) {
    const int slot = PadFor(instanceId);
    if (slot < 0) return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pads_[static_cast<size_t>(slot)].controller));
    // Emptying the slot makes it available to OpenController and keeps the destructor from closing
    // the same controller twice.
    pads_[static_cast<size_t>(slot)] = PadSlot{};
    InputEvent e;
    e.kind = InputEvent::Kind::PadRemoved;
    e.pad = slot;
    out.push_back(e);
}

// Drains SDL's queue. Input is appended to out, which is not cleared, while window and app changes
// go into events_ and straight to the matching callbacks. Those run inside the loop, so they see a
// change before the rest of the queue has been handled.
void SdlWindow::Poll(std::vector<InputEvent>& out) {
    // Marks where this call's events begin, so that axis merging below leaves older entries in out
    // alone.
    const size_t first = out.size();
    // Everything in events_ describes one call only, except quit: once set, it is carried over to
    // later calls.
    bool quit = events_.quit;
    events_ = WindowEvents{};
    events_.quit = quit;
    // Starts from the window's present state, which focus events below may still change. An
    // offscreen window counts as focused.
    events_.hasFocus = (SDL_GetWindowFlags(Win(window_)) & SDL_WINDOW_INPUT_FOCUS) != 0 || offscreen_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            events_.quit = true;
            if (onQuit) onQuit();
            break;
        case SDL_APP_LOWMEMORY:
            events_.lowMemory = true;
            if (onLowMemory) onLowMemory();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND: {
            // Going to the background and being minimised are both reported as a pause, and their
            // opposites as its end.
            bool paused = e.type == SDL_APP_WILLENTERBACKGROUND;
            events_.pauseChanged = true;
            events_.paused = paused;
            if (onPause) onPause(paused);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST: {
                bool focus = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                events_.focusChanged = true;
                events_.hasFocus = focus;
                if (onFocus) onFocus(focus);
                break;
            }
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_RESTORED: {
                bool paused = e.window.event == SDL_WINDOWEVENT_MINIMIZED;
                events_.pauseChanged = true;
                events_.paused = paused;
                if (onPause) onPause(paused);
                break;
            }
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                events_.resized = true;
                if (onResize) onResize(drawableWidth(), drawableHeight());
                break;
            case SDL_WINDOWEVENT_CLOSE:
                events_.quit = true;
                if (onQuit) onQuit();
                break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyCode k = MapKey(e.key.keysym.sym, e.key.keysym.scancode);
            if (k == KeyCode::None) break;
            bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat) break; // held keys stay held; repeats add nothing
            // F11 is acted on here and still passed on as a key event.
            if (down && k == KeyCode::F11) ToggleFullscreen();
            out.push_back(InputEvent{down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, 0, Vector2(0.0f), k});
            break;
        }
        case SDL_MOUSEMOTION:
            // Mouse events that SDL makes up from touches are skipped, as the same touch already
            // arrives as finger events and would count twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            out.push_back(InputEvent{InputEvent::Kind::PointerMove, 0,
                                     ToDrawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), KeyCode::None});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouseHeld_) break; // unmatched (e.g. a press that began outside the window)
            mouseHeld_ = down;
            out.push_back(InputEvent{down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp, 0,
                                     ToDrawable(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                                     KeyCode::None});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            bool down = e.type == SDL_FINGERDOWN;
            // Only a press may create an id; a move or release of a finger whose press was not
            // seen is dropped.
            int id = FingerFor(static_cast<int64_t>(e.tfinger.fingerId), down);
            if (id < 0) break;
            // SDL gives touch positions as 0..1 fractions, so they are scaled by the drawable
            // directly instead of going through ToDrawable. On a 1600x1200 drawable (0.25, 0.25)
            // becomes (400, 900), y again growing upwards.
            Vector2 p{e.tfinger.x * static_cast<float>(drawableWidth()),
                      (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight())};
            InputEvent::Kind kind = down ? InputEvent::Kind::PointerDown
                                         : e.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp : InputEvent::Kind::PointerMove;
            out.push_back(InputEvent{kind, id, p, KeyCode::None});
            // Erased only after the release has been queued with its id; the next finger to come
            // down may then reuse that id.
            if (e.type == SDL_FINGERUP) fingers_.erase(static_cast<int64_t>(e.tfinger.fingerId));
            break;
        }
        // The same field means two things: a device index when a controller is added, an instance
        // id when it is removed.
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which, out); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which, out); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int pad = PadFor(e.cbutton.which);
            // Input from a controller without a slot is dropped, as are buttons beyond our enum,
            // which must not reach the cast below.
            if (pad < 0 || e.cbutton.button >= static_cast<int>(GamepadButton::Count)) break;
            InputEvent ev;
            ev.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::PadButtonDown : InputEvent::Kind::PadButtonUp;
            ev.pad = pad;
            ev.button = static_cast<GamepadButton>(e.cbutton.button);
            out.push_back(ev);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int pad = PadFor(e.caxis.which);
            if (pad < 0 || e.caxis.axis >= static_cast<int>(GamepadAxis::Count)) break;
            const auto axis = static_cast<GamepadAxis>(e.caxis.axis);
            const float value = AxisValue(e.caxis.axis, e.caxis.value);
            // A stick reports many small moves a frame: only where it ended matters.
            auto same = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [&](const InputEvent& x) {
                return x.kind == InputEvent::Kind::PadAxis && x.pad == pad && x.axis == axis;
            });
            if (same != out.end()) {
                // Overwrites in place: moves to 0.2, 0.5 and 0.9 leave one event with 0.9,
                // standing where the first was queued. A button press that came between them
                // therefore follows the final axis value in out.
                same->value = value;
                break;
            }
            InputEvent ev;
            ev.kind = InputEvent::Kind::PadAxis;
            ev.pad = pad;
            ev.axis = axis;
            ev.value = value;
            out.push_back(ev);
            break;
        }
        default: break;
        }
    }
}

void SdlWindow::SwapBuffers() { SDL_GL_SwapWindow(Win(window_)); }

// Width in real pixels, which on a high-DPI display can exceed windowWidth. It is at least 1, so
// callers can divide by it.
int SdlWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    return std::max(1, w);
}

int SdlWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    return std::max(1, h);
}

// Width in window units, the ones SDL uses for mouse positions and SetSize. The minimum of 1 keeps
// the division in pixelScale valid.
int SdlWindow::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(Win(window_), &w, &h);
    return std::max(1, w);
}

int SdlWindow::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(Win(window_), &w, &h);
    return std::max(1, h);
}

// Drawable pixels per window unit, measured on the width: 1600 / 800 gives 2.
float SdlWindow::pixelScale() const { return static_cast<float>(drawableWidth()) / static_cast<float>(windowWidth()); }

// Takes window units, not pixels, and raises anything below 1 to 1.
void SdlWindow::SetSize(int width, int height) {
    SDL_SetWindowSize(Win(window_), std::max(1, width), std::max(1, height));
}

// Does nothing offscreen or when already in the wanted mode. fullscreen_ changes only if SDL made
// the switch, so after a failure the same request is tried again rather than taken as done.
void SdlWindow::SetFullscreen(bool fullscreen) {
    if (offscreen_ || fullscreen == fullscreen_) return;
    if (SDL_SetWindowFullscreen(Win(window_), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = fullscreen;
    else
        Debug::LogWarning(std::string("platform: fullscreen switch failed: ") + SDL_GetError());
}

void SdlWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(Win(window_), title.c_str()); }

} // namespace eng
