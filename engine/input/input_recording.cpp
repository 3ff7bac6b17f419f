/*
 * Turns input events into single-line JSON objects and back, and builds recording, loading and
 * replay on that pair. One set of name tables serves both directions, so writer and parser agree
 * on spelling. The recorder polls its inner source and writes what that appended, stamped with the
 * number of polls so far; Load parses a whole file up front and stops at the first bad line; the
 * replay hands events out as its own poll count reaches their frames. Both counts start at 0 and
 * advance once per Poll, so timing is reproduced only if each source is polled once per frame from
 * the start of the run.
 */
#include "engine/input/input_recording.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

namespace eng {

namespace {

template <class T>
struct Named {
    T value;
    const char* name;
};

// Linear scan in which the first match wins. The returned view points at the table's string
// literal, so it outlives the call; a value the table lacks yields the caller's fallback instead.
template <class T, size_t N>
std::string_view NameIn(const Named<T> (&table)[N], T value, std::string_view none) {
    for (const auto& e : table)
        if (e.value == value) return e.name;
    return none;
}

// The match is exact, case included: "Escape" is found, "escape" gives nullopt.
template <class T, size_t N>
std::optional<T> ValueIn(const Named<T> (&table)[N], std::string_view name) {
    for (const auto& e : table)
        if (name == e.name) return e.value;
    return std::nullopt;
}

// KeyCode::None has no entry, so KeyName answers "None" through its fallback while
// KeyFromName("None") answers nullopt. A new key needs a row here before it can be recorded by
// name.
constexpr Named<KeyCode> kKeys[] = {
    {KeyCode::Escape, "Escape"}, {KeyCode::Space, "Space"}, {KeyCode::Return, "Return"}, {KeyCode::F11, "F11"},
    {KeyCode::Backspace, "Backspace"}, {KeyCode::A, "A"}, {KeyCode::D, "D"}, {KeyCode::S, "S"}, {KeyCode::W, "W"},
    {KeyCode::Left, "Left"}, {KeyCode::Right, "Right"}, {KeyCode::Up, "Up"}, {KeyCode::Down, "Down"},
};

using Kind = InputEvent::Kind;
constexpr Named<Kind> kKinds[] = {
    {Kind::PointerDown, "down"},     {Kind::PointerMove, "move"},      {Kind::PointerUp, "up"},
    {Kind::KeyDown, "keydown"},      {Kind::KeyUp, "keyup"},           {Kind::PadAdded, "padadded"},
    {Kind::PadRemoved, "padremoved"}, {Kind::PadButtonDown, "paddown"}, {Kind::PadButtonUp, "padup"},
    {Kind::PadAxis, "padaxis"},
};

constexpr Named<GamepadButton> kButtons[] = {
    {GamepadButton::A, "A"},
    {GamepadButton::B, "B"},
    {GamepadButton::X, "X"},
    {GamepadButton::Y, "Y"},
    {GamepadButton::Back, "Back"},
    {GamepadButton::Guide, "Guide"},
    {GamepadButton::Start, "Start"},
    {GamepadButton::LeftStick, "LeftStick"},
    {GamepadButton::RightStick, "RightStick"},
    {GamepadButton::LeftShoulder, "LeftShoulder"},
    {GamepadButton::RightShoulder, "RightShoulder"},
    {GamepadButton::DpadUp, "DpadUp"},
    {GamepadButton::DpadDown, "DpadDown"},
    {GamepadButton::DpadLeft, "DpadLeft"},
    {GamepadButton::DpadRight, "DpadRight"},
};

constexpr Named<GamepadAxis> kAxes[] = {
    {GamepadAxis::LeftX, "LeftX"},           {GamepadAxis::LeftY, "LeftY"},
    {GamepadAxis::RightX, "RightX"},         {GamepadAxis::RightY, "RightY"},
    {GamepadAxis::LeftTrigger, "LeftTrigger"}, {GamepadAxis::RightTrigger, "RightTrigger"},
};

bool IsKeyKind(Kind k) { return k == Kind::KeyDown || k == Kind::KeyUp; }
// Relies on the order of InputEvent::Kind, where the controller kinds come last, starting at
// PadAdded. A pointer or key kind added after that point would be taken for a controller event.
bool IsPadKind(Kind k) { return k >= Kind::PadAdded; }
bool IsButtonKind(Kind k) { return k == Kind::PadButtonDown || k == Kind::PadButtonUp; }

// A named member looked up in a table; false with the reason when it names nothing.
template <class T, size_t N>
bool ReadName(const nlohmann::json& j, const char* member, const Named<T> (&table)[N], T& out, std::string& error) {
    const auto it = j.find(member);
    // The type test has to come before get<std::string>(), which throws on a number or null; a
    // missing member, a wrong type and an unknown name all end up as nullopt.
    const std::optional<T> v = it != j.end() && it->is_string() ? ValueIn(table, it->get<std::string>()) : std::nullopt;
    if (!v) {
        error = std::string("\"") + member + "\" must name a " + member;
        return false;
    }
    out = *v;
    return true;
}

// Needs e.kind set beforehand, since it decides what is read: added and removed take only the pad,
// button kinds also a button, and PadAxis an axis and a value.
bool ReadPadEvent(const nlohmann::json& j, InputEvent& e, std::string& error) {
    const auto pad = j.find("pad");
    // Compared as long long before the narrowing to int, so 4294967296 is refused rather than
    // wrapping round to pad 0.
    if (pad == j.end() || !pad->is_number_integer() || pad->get<long long>() < 0 || pad->get<long long>() >= kMaxGamepads) {
        error = "\"pad\" must be an integer from 0 to " + std::to_string(kMaxGamepads - 1);
        return false;
    }
    e.pad = pad->get<int>();
    if (IsButtonKind(e.kind)) return ReadName(j, "button", kButtons, e.button, error);
    if (e.kind != Kind::PadAxis) return true;
    if (!ReadName(j, "axis", kAxes, e.axis, error)) return false;
    const auto value = j.find("value");
    // Sticks and triggers share this one bound. Whole numbers such as 1 pass as well as fractions.
    if (value == j.end() || !value->is_number() || !std::isfinite(value->get<double>()) || std::fabs(value->get<double>()) > 1.0) {
        error = "\"value\" must be a number from -1 to 1";
        return false;
    }
    e.value = static_cast<float>(value->get<double>());
    return true;
}

// Window coordinates stay far inside float range; anything else is not a position.
bool ReadCoordinate(const nlohmann::json& j, const char* name, float& out, std::string& error) {
    const auto it = j.find(name);
    if (it == j.end() || !it->is_number()) {
        error = std::string("\"") + name + "\" must be a number";
        return false;
    }
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1.0e6) {
        error = std::string("\"") + name + "\" is out of range";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

} // namespace

std::string_view KeyName(KeyCode key) { return NameIn(kKeys, key, "None"); }
std::optional<KeyCode> KeyFromName(std::string_view name) { return ValueIn(kKeys, name); }
std::string_view GamepadButtonName(GamepadButton button) { return NameIn(kButtons, button, "None"); }
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) { return ValueIn(kButtons, name); }
std::string_view GamepadAxisName(GamepadAxis axis) { return NameIn(kAxes, axis, "None"); }
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) { return ValueIn(kAxes, name); }

std::string FormatInputEvent(const RecordedInput& input) {
    // The ordered variant keeps members in insertion order, so a line starts with "frame" and
    // "kind"; the plain json type would sort them by name.
    nlohmann::ordered_json j;
    j["frame"] = input.frame;
    const InputEvent& e = input.event;
    j["kind"] = NameIn(kKinds, e.kind, "");
    if (IsKeyKind(e.kind)) {
        j["key"] = KeyName(e.key);
    } else if (IsPadKind(e.kind)) {
        j["pad"] = e.pad;
        if (IsButtonKind(e.kind)) j["button"] = GamepadButtonName(e.button);
        if (e.kind == Kind::PadAxis) {
            j["axis"] = GamepadAxisName(e.axis);
            j["value"] = e.value;
        }
    } else {
        j["finger"] = e.fingerId;
        j["x"] = e.position.x;
        j["y"] = e.position.y;
    }
    return j.dump();
}

bool ParseInputEvent(std::string_view line, RecordedInput& out, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value. The object test
    // is still needed, because 5 or [1] is valid JSON.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    const auto frame = j.find("frame");
    if (frame == j.end() || !frame->is_number_integer() || frame->get<long long>() < 0) {
        error = "\"frame\" must be a non-negative integer";
        return false;
    }
    // Clears whatever the caller's record held, so members the line leaves out get their defaults.
    // A failure after this point leaves out partly filled; use it only when the result is true.
    out = RecordedInput{};
    out.frame = frame->get<long long>();
    const auto kind = j.find("kind");
    const std::optional<Kind> known = kind != j.end() && kind->is_string() ? ValueIn(kKinds, kind->get<std::string>()) : std::nullopt;
    if (!known) {
        error = "\"kind\" must be one of down, move, up, keydown, keyup, padadded, padremoved, paddown, padup, padaxis";
        return false;
    }
    out.event.kind = *known;
    if (IsPadKind(out.event.kind)) return ReadPadEvent(j, out.event, error);
    if (IsKeyKind(out.event.kind)) {
        return ReadName(j, "key", kKeys, out.event.key, error);
    }
    const auto finger = j.find("finger");
    // The finger may be left out and then stays 0, the mouse.
    if (finger != j.end()) {
        if (!finger->is_number_integer() || finger->get<long long>() < 0 || finger->get<long long>() > 64) {
            error = "\"finger\" must be an integer from 0 to 64";
            return false;
        }
        out.event.fingerId = finger->get<int>();
    }
    // The && stops at the first bad coordinate, so error describes x when both are wrong.
    return ReadCoordinate(j, "x", out.event.position.x, error) && ReadCoordinate(j, "y", out.event.position.y, error);
}

// ---------------------------------------------------------------- recording

std::unique_ptr<RecordingInputSource> RecordingInputSource::Create(const std::string& path, InputSource* inner,
                                                                   std::string& error) {
    // Mode "w" empties an existing file at this path.
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique. The new object takes over the
    // file handle but only borrows inner, which must outlive its use here or be replaced through
    // SetInner.
    return std::unique_ptr<RecordingInputSource>(new RecordingInputSource(f, inner));
}

RecordingInputSource::~RecordingInputSource() { std::fclose(file_); }

void RecordingInputSource::Poll(std::vector<InputEvent>& out) {
    // out may already hold events from elsewhere; only those inner appends after this index are
    // recorded.
    const size_t first = out.size();
    if (inner_) inner_->Poll(out);
    for (size_t i = first; i < out.size(); ++i) {
        const std::string line = FormatInputEvent({frame_, out[i]});
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
    }
    if (out.size() > first) std::fflush(file_);
    // Advances on quiet frames too: events at the first and fourth polls are stamped 0 and 3.
    ++frame_;
}

// ---------------------------------------------------------------- replay

std::optional<InputReplay> InputReplay::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read: " + std::strerror(errno);
        return std::nullopt;
    }
    InputReplay replay;
    std::string line;
    // Blank lines count towards number, so the reported line matches what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue; // blank lines are allowed
        RecordedInput input;
        std::string why;
        if (!ParseInputEvent(line, input, why)) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        // Equal frames are fine, as one frame can hold several events: 120, 120, 300 loads, but a
        // following 299 is refused. ReplayInputSource::Poll depends on this order because it walks
        // the list with a single index.
        if (!replay.inputs.empty() && input.frame < replay.inputs.back().frame) {
            error = path + ":" + std::to_string(number) + ": frame " + std::to_string(input.frame) + " comes after frame " +
                    std::to_string(replay.inputs.back().frame);
            return std::nullopt;
        }
        replay.inputs.push_back(input);
    }
    return replay;
}

// Appends every event due by now, in file order, then counts the poll. With frames 0, 2, 2 the
// first three polls deliver one, none and two events.
void ReplayInputSource::Poll(std::vector<InputEvent>& out) {
    if (pump_) {
        dropped_.clear();
        pump_->Poll(dropped_);
    }
    while (next_ < replay_.inputs.size() && replay_.inputs[next_].frame <= frame_) out.push_back(replay_.inputs[next_++].event);
    ++frame_;
}

} // namespace eng
