#include "engine/input/input_recording.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

namespace eng {

namespace {

struct KeyEntry {
    KeyCode key;
    const char* name;
};

constexpr KeyEntry kKeys[] = {
    {KeyCode::Escape, "Escape"}, {KeyCode::Space, "Space"}, {KeyCode::Return, "Return"}, {KeyCode::F11, "F11"},
    {KeyCode::Backspace, "Backspace"}, {KeyCode::A, "A"}, {KeyCode::D, "D"}, {KeyCode::S, "S"}, {KeyCode::W, "W"},
    {KeyCode::Left, "Left"}, {KeyCode::Right, "Right"}, {KeyCode::Up, "Up"}, {KeyCode::Down, "Down"},
};

struct KindEntry {
    InputEvent::Kind kind;
    const char* name;
};

constexpr KindEntry kKinds[] = {
    {InputEvent::Kind::PointerDown, "down"}, {InputEvent::Kind::PointerMove, "move"}, {InputEvent::Kind::PointerUp, "up"},
    {InputEvent::Kind::KeyDown, "keydown"},  {InputEvent::Kind::KeyUp, "keyup"},
};

bool IsKeyKind(InputEvent::Kind k) { return k == InputEvent::Kind::KeyDown || k == InputEvent::Kind::KeyUp; }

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

std::string_view KeyName(KeyCode key) {
    for (const auto& k : kKeys)
        if (k.key == key) return k.name;
    return "None";
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (const auto& k : kKeys)
        if (name == k.name) return k.key;
    return std::nullopt;
}

std::string FormatInputEvent(const RecordedInput& input) {
    nlohmann::ordered_json j;
    j["frame"] = input.frame;
    const InputEvent& e = input.event;
    for (const auto& k : kKinds)
        if (k.kind == e.kind) j["kind"] = k.name;
    if (IsKeyKind(e.kind)) {
        j["key"] = KeyName(e.key);
    } else {
        j["finger"] = e.fingerId;
        j["x"] = e.position.x;
        j["y"] = e.position.y;
    }
    return j.dump();
}

bool ParseInputEvent(std::string_view line, RecordedInput& out, std::string& error) {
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
    out = RecordedInput{};
    out.frame = frame->get<long long>();
    const auto kind = j.find("kind");
    bool known = false;
    if (kind != j.end() && kind->is_string())
        for (const auto& k : kKinds)
            if (kind->get<std::string>() == k.name) {
                out.event.kind = k.kind;
                known = true;
            }
    if (!known) {
        error = "\"kind\" must be one of down, move, up, keydown, keyup";
        return false;
    }
    if (IsKeyKind(out.event.kind)) {
        const auto key = j.find("key");
        const std::optional<KeyCode> code = key != j.end() && key->is_string() ? KeyFromName(key->get<std::string>()) : std::nullopt;
        if (!code) {
            error = "\"key\" must name a key";
            return false;
        }
        out.event.key = *code;
        return true;
    }
    const auto finger = j.find("finger");
    if (finger != j.end()) {
        if (!finger->is_number_integer() || finger->get<long long>() < 0 || finger->get<long long>() > 64) {
            error = "\"finger\" must be an integer from 0 to 64";
            return false;
        }
        out.event.fingerId = finger->get<int>();
    }
    return ReadCoordinate(j, "x", out.event.position.x, error) && ReadCoordinate(j, "y", out.event.position.y, error);
}

// ---------------------------------------------------------------- recording

std::unique_ptr<RecordingInputSource> RecordingInputSource::Create(const std::string& path, InputSource* inner,
                                                                   std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<RecordingInputSource>(new RecordingInputSource(f, inner));
}

RecordingInputSource::~RecordingInputSource() { std::fclose(file_); }

void RecordingInputSource::Poll(std::vector<InputEvent>& out) {
    const size_t first = out.size();
    if (inner_) inner_->Poll(out);
    for (size_t i = first; i < out.size(); ++i) {
        const std::string line = FormatInputEvent({frame_, out[i]});
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
    }
    if (out.size() > first) std::fflush(file_);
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
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue; // blank lines are allowed
        RecordedInput input;
        std::string why;
        if (!ParseInputEvent(line, input, why)) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        if (!replay.inputs.empty() && input.frame < replay.inputs.back().frame) {
            error = path + ":" + std::to_string(number) + ": frame " + std::to_string(input.frame) + " comes after frame " +
                    std::to_string(replay.inputs.back().frame);
            return std::nullopt;
        }
        replay.inputs.push_back(input);
    }
    return replay;
}

void ReplayInputSource::Poll(std::vector<InputEvent>& out) {
    if (pump_) {
        dropped_.clear();
        pump_->Poll(dropped_);
    }
    while (next_ < replay_.inputs.size() && replay_.inputs[next_].frame <= frame_) out.push_back(replay_.inputs[next_++].event);
    ++frame_;
}

} // namespace eng
