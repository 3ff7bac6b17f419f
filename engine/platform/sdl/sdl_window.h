// SDL2 window backend: an OpenGL 3.3 core window (or an offscreen EGL surface through
// SDL's offscreen driver), its event pump as an InputSource, and window events.
//
// Index
//   WindowDesc     creation settings (portrait 540×960 by default)
//   WindowEvents   what the last Poll saw: quit, focus, pause, resize, low memory
//   SdlWindow      Create, Poll (InputSource), SwapBuffers, sizes, fullscreen, GL loader
//
// Input coordinates are drawable pixels (what the renderer draws into, so HiDPI
// windows match the screen), origin bottom-left, y up. The mouse is finger 0; real
// touches are fingers 1, 2, … in the order they went down. Escape and the Android-style
// back key both arrive as KeyCode::Escape. F11 toggles fullscreen (and is delivered too).
// Game controllers (SDL's game-controller mapping) are opened as they are attached and
// numbered 0.. kMaxGamepads-1 (the lowest free number); their buttons and axes arrive as
// controller events, stick y up, the axis moves of one poll merged into the last value.
//
// Contract: one SdlWindow at a time; create it, then the renderer (its GL device needs
// the context current); destroy the renderer first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/render_device.h"

namespace eng {

struct WindowDesc {
    std::string title = "Glacimel";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;            // ignored offscreen
    bool highDpi = true;
    // No display needed: SDL's offscreen video driver renders into an EGL pbuffer.
    bool offscreen = false;
};

struct WindowEvents {
    bool quit = false;            // the window was closed (sticky once seen)
    bool focusChanged = false;
    bool hasFocus = true;
    bool pauseChanged = false;
    bool paused = false;          // minimised / sent to the background
    bool resized = false;
    bool lowMemory = false;
};

class SdlWindow final : public InputSource {
public:
    // Null and error set when SDL, the window or a 3.3 core context cannot be made.
    static std::unique_ptr<SdlWindow> Create(const WindowDesc& desc, std::string* error = nullptr);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Pumps SDL's queue: input goes to out, window events to events() and the callbacks.
    void Poll(std::vector<InputEvent>& out) override;
    const WindowEvents& events() const { return events_; }

    // Called from Poll as the events arrive.
    std::function<void(bool hasFocus)> onFocus;
    std::function<void(bool paused)> onPause;
    std::function<void()> onQuit;
    std::function<void(int drawableWidth, int drawableHeight)> onResize;
    std::function<void()> onLowMemory;

    void SwapBuffers();
    int drawableWidth() const;
    int drawableHeight() const;
    int windowWidth() const;
    int windowHeight() const;
    // Drawable pixels per window point (2 on a HiDPI display).
    float pixelScale() const;
    void SetSize(int width, int height);
    void SetFullscreen(bool fullscreen);
    bool fullscreen() const { return fullscreen_; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    void SetTitle(const std::string& title);
    bool offscreen() const { return offscreen_; }
    // "OpenGL renderer / version" of the context.
    const std::string& glDescription() const { return glDescription_; }

    // The loader for CreateGlRenderDevice (SDL_GL_GetProcAddress).
    static GlProcLoader GlLoader();

private:
    SdlWindow() = default;
    Vector2 ToDrawable(float windowX, float windowY) const;
    int FingerFor(int64_t sdlFinger, bool create);
    void OpenController(int deviceIndex, std::vector<InputEvent>& out);
    void CloseController(int32_t instanceId, std::vector<InputEvent>& out);
    int PadFor(int32_t instanceId) const;

    void* window_ = nullptr;      // SDL_Window*
    void* context_ = nullptr;     // SDL_GLContext
    bool offscreen_ = false;
    bool fullscreen_ = false;
    bool mouseHeld_ = false;
    WindowEvents events_;
    std::unordered_map<int64_t, int> fingers_; // SDL finger id → our finger id
    bool controllers_ = false;    // SDL's game-controller subsystem is ours to quit
    struct PadSlot {
        void* controller = nullptr; // SDL_GameController*
        int32_t instance = -1;      // SDL_JoystickID
    };
    std::array<PadSlot, kMaxGamepads> pads_{};
    std::string glDescription_;
};

} // namespace eng
