// Input recording and replay: the events a run received, one JSON line each, fed back
// later instead of the platform's input.
//
// Index
//   FormatInputEvent, ParseInputEvent   one event <-> one line
//   RecordingInputSource                passes another source's events on and writes them
//   InputReplay                         a loaded recording (Load checks every line)
//   ReplayInputSource                   delivers a replay's events at their frames
//
// A line:  {"frame":120,"kind":"down","finger":0,"x":270.5,"y":480}
//          {"frame":300,"kind":"keydown","key":"Escape"}
//          {"frame":310,"kind":"paddown","pad":0,"button":"DpadRight"}
//          {"frame":320,"kind":"padaxis","pad":0,"axis":"LeftX","value":-0.5}
// frame counts polls from the start of the run (0 = the first frame); kinds are down,
// move, up (pointer events, position in window pixels, y up, finger 0 = the mouse),
// keydown, keyup (key by name) and the controller's padadded, padremoved, paddown, padup
// (button by name) and padaxis (axis by name, raw value -1..1). Frames never go back.
// Unknown members are ignored. The virtual pointer is not recorded: it follows from the
// controller's events.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

namespace eng {

// The key's name in recordings ("Escape", "Space", ...); KeyFromName answers nullopt for
// a name that is not a key.
std::string_view KeyName(KeyCode key);
std::optional<KeyCode> KeyFromName(std::string_view name);
// The same for a controller's buttons ("A", "DpadLeft", ...) and axes ("LeftX", ...).
std::string_view GamepadButtonName(GamepadButton button);
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);
std::string_view GamepadAxisName(GamepadAxis axis);
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);

struct RecordedInput {
    long long frame = 0;
    InputEvent event;
};

std::string FormatInputEvent(const RecordedInput& input);
// False, with the reason in error, for a line that is not one event.
bool ParseInputEvent(std::string_view line, RecordedInput& out, std::string& error);

// Forwards inner's events and writes each as a line to file. The file is flushed at the
// end of every frame that had events, so a run that dies keeps what it did.
class RecordingInputSource final : public InputSource {
public:
    // Null and a reason when the file cannot be created.
    static std::unique_ptr<RecordingInputSource> Create(const std::string& path, InputSource* inner, std::string& error);
    ~RecordingInputSource() override;
    void Poll(std::vector<InputEvent>& out) override;
    void SetInner(InputSource* inner) { inner_ = inner; }

private:
    RecordingInputSource(std::FILE* file, InputSource* inner) : file_(file), inner_(inner) {}
    std::FILE* file_;
    InputSource* inner_;
    long long frame_ = 0;
};

struct InputReplay {
    std::vector<RecordedInput> inputs; // in frame order
    // The whole file, or nullopt and "FILE:LINE: reason" (or "FILE: reason").
    static std::optional<InputReplay> Load(const std::string& path, std::string& error);
};

// Delivers the replay's events at their frames. A platform source given as pump is still
// polled, so a window keeps handling its own close and resize events; the input it would
// hand the game is dropped.
class ReplayInputSource final : public InputSource {
public:
    explicit ReplayInputSource(InputReplay replay, InputSource* pump = nullptr)
        : replay_(std::move(replay)), pump_(pump) {}
    void Poll(std::vector<InputEvent>& out) override;
    bool finished() const { return next_ >= replay_.inputs.size(); }

private:
    InputReplay replay_;
    InputSource* pump_;
    std::vector<InputEvent> dropped_;
    size_t next_ = 0;
    long long frame_ = 0;
};

} // namespace eng
