// Input recordings: each event kind survives a write and a read, bad lines are refused
// with their line number, and a replay delivers each event at its frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/input/input_recording.h"

using namespace eng;

namespace {

// A file in this process's own temporary folder, removed when the process ends.
std::filesystem::path Scratch(const std::string& name) {
    // Built on the first call and shared by later ones, so tests in this process need different
    // file names to stay apart. The process id separates test processes that run at the same time.
    // The path member is initialized before the constructor body creates the folder.
    static const struct Dir {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("glacimel-input-" + std::to_string(::getpid()));
        Dir() { std::filesystem::create_directories(path); }
        ~Dir() { std::filesystem::remove_all(path); }
    } dir;
    return dir.path / name;
}

// The temporary stream is flushed and closed at the end of the statement, so a Load on the next
// line sees the whole text. Opening it truncates, so a second Write to the same path replaces the
// first.
void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// Floats are compared exactly, so a recording may not round them. Fields that the event's kind
// does not use are compared too, so parsing must leave them as they were in the event that was
// written.
bool SameEvent(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.fingerId == b.fingerId && a.position.x == b.position.x && a.position.y == b.position.y &&
           a.key == b.key && a.pad == b.pad && a.button == b.button && a.axis == b.axis && a.value == b.value;
}

// The default button, axis and value stand in the fields a kind does not use. They have to equal
// what ParseInputEvent leaves there, or SameEvent fails for kinds such as PadAdded.
InputEvent Pad(InputEvent::Kind kind, int pad, GamepadButton button = GamepadButton::A, GamepadAxis axis = GamepadAxis::LeftX,
               float value = 0.0f) {
    InputEvent e;
    e.kind = kind;
    e.pad = pad;
    e.button = button;
    e.axis = axis;
    e.value = value;
    return e;
}

} // namespace

TEST(InputRecording, EveryKindRoundTripsThroughOneLine) {
    const RecordedInput inputs[] = {
        {0, {InputEvent::Kind::PointerDown, 0, {270.5f, 480.25f}, KeyCode::None}},
        {3, {InputEvent::Kind::PointerMove, 2, {0.0f, 959.0f}, KeyCode::None}},
        {4, {InputEvent::Kind::PointerUp, 2, {12.0f, 7.0f}, KeyCode::None}},
        {90, {InputEvent::Kind::KeyDown, 0, {}, KeyCode::Escape}},
        {91, {InputEvent::Kind::KeyUp, 0, {}, KeyCode::Down}},
        {92, Pad(InputEvent::Kind::PadAdded, 1)},
        {93, Pad(InputEvent::Kind::PadButtonDown, 0, GamepadButton::DpadRight)},
        {94, Pad(InputEvent::Kind::PadButtonUp, 3, GamepadButton::RightShoulder)},
        {95, Pad(InputEvent::Kind::PadAxis, 0, GamepadButton::A, GamepadAxis::LeftY, -0.625f)},
        {96, Pad(InputEvent::Kind::PadAxis, 2, GamepadButton::A, GamepadAxis::RightTrigger, 1.0f)},
        {97, Pad(InputEvent::Kind::PadRemoved, 1)},
    };
    for (const RecordedInput& in : inputs) {
        const std::string line = FormatInputEvent(in);
        // A fresh target for each line, so no field can pass because an earlier event left it
        // behind.
        RecordedInput back;
        std::string error;
        ASSERT_TRUE(ParseInputEvent(line, back, error)) << line << ": " << error;
        EXPECT_EQ(back.frame, in.frame) << line;
        EXPECT_TRUE(SameEvent(back.event, in.event)) << line;
    }
    // A round trip alone would still pass if writer and parser changed a name together. These
    // literals pin the text itself: field order, names, and which fields a kind leaves out. The
    // indices depend on the order of the inputs array.
    EXPECT_EQ(FormatInputEvent(inputs[3]), R"({"frame":90,"kind":"keydown","key":"Escape"})");
    EXPECT_EQ(FormatInputEvent(inputs[6]), R"({"frame":93,"kind":"paddown","pad":0,"button":"DpadRight"})");
    EXPECT_EQ(FormatInputEvent(inputs[8]), R"({"frame":95,"kind":"padaxis","pad":0,"axis":"LeftY","value":-0.625})");
}

TEST(InputRecording, BadLinesAreRefusedWithTheReason) {
    // Each line is paired with a fragment its error must contain, mostly the quoted name of the
    // field at fault. The limits show in pairs with the round trip above: pad 3 is accepted and
    // pad 4 refused, an axis value of 1.0 is accepted and 1.5 refused. 1e300 is valid JSON but
    // does not fit in a float.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"kind":"down","x":1,"y":1})", "\"frame\""},
        {R"({"frame":-1,"kind":"down","x":1,"y":1})", "\"frame\""},
        {R"({"frame":1.5,"kind":"down","x":1,"y":1})", "\"frame\""},
        {R"({"frame":1,"kind":"tap","x":1,"y":1})", "\"kind\""},
        {R"({"frame":1,"kind":"down","y":1})", "\"x\""},
        {R"({"frame":1,"kind":"down","x":"1","y":1})", "\"x\""},
        {R"({"frame":1,"kind":"move","x":1,"y":1e300})", "\"y\" is out of range"},
        {R"({"frame":1,"kind":"up","finger":-2,"x":1,"y":1})", "\"finger\""},
        {R"({"frame":1,"kind":"keydown","key":"Banana"})", "\"key\""},
        {R"({"frame":1,"kind":"keyup"})", "\"key\""},
        {R"({"frame":1,"kind":"padadded"})", "\"pad\""},
        {R"({"frame":1,"kind":"paddown","pad":4,"button":"A"})", "\"pad\""},
        {R"({"frame":1,"kind":"paddown","pad":0,"button":"Z"})", "\"button\""},
        {R"({"frame":1,"kind":"padaxis","pad":0,"axis":"LeftZ","value":0})", "\"axis\""},
        {R"({"frame":1,"kind":"padaxis","pad":0,"axis":"LeftX","value":1.5})", "\"value\""},
        {R"({"frame":1,"kind":"padaxis","pad":0,"axis":"LeftX"})", "\"value\""},
    };
    for (const auto& [line, says] : cases) {
        RecordedInput out;
        std::string error;
        EXPECT_FALSE(ParseInputEvent(line, out, error)) << line;
        EXPECT_NE(error.find(says), std::string::npos) << line << " -> " << error;
    }
}

TEST(InputRecording, ALoadNamesTheFirstBadLineAndFramesNeverGoBack) {
    const auto path = Scratch("bad.jsonl");
    Write(path, "{\"frame\":1,\"kind\":\"keydown\",\"key\":\"Escape\"}\n\n{\"frame\":2,\"kind\":\"wave\"}\n");
    std::string error;
    EXPECT_FALSE(InputReplay::Load(path.string(), error));
    EXPECT_EQ(error, path.string() + ":3: \"kind\" must be one of down, move, up, keydown, keyup, padadded, padremoved, paddown, padup, padaxis");

    // Both lines are valid alone; only their order is wrong, so this is caught by Load and not by
    // ParseInputEvent. Equal frames are allowed, as the replay test below needs.
    Write(path, "{\"frame\":5,\"kind\":\"keydown\",\"key\":\"Escape\"}\n{\"frame\":4,\"kind\":\"keyup\",\"key\":\"Escape\"}\n");
    EXPECT_FALSE(InputReplay::Load(path.string(), error));
    EXPECT_EQ(error, path.string() + ":2: frame 4 comes after frame 5");

    EXPECT_FALSE(InputReplay::Load((path.parent_path() / "missing.jsonl").string(), error));
    EXPECT_NE(error.find("missing.jsonl: cannot read"), std::string::npos) << error;
}

TEST(InputRecording, WhatIsRecordedReplaysAtTheSameFrames) {
    ScriptedInputSource script;
    script.Tap({10.0f, 20.0f}, 2);
    script.Key(KeyCode::Escape, 5);
    script.Move({30.0f, 40.0f}, 1, 5); // two events in one frame keep their order
    const auto path = Scratch("round.jsonl");
    std::vector<std::vector<InputEvent>> live;
    {
        std::string error;
        // The recorder sits in front of the script: each Poll hands on the script's events and
        // records them. Its scope ends before Load, so the file is finished by the time it is read
        // back.
        auto rec = RecordingInputSource::Create(path.string(), &script, error);
        ASSERT_TRUE(rec) << error;
        // One vector per frame, empty ones included, so that the replay is also checked for
        // staying silent in the frames between events.
        for (int f = 0; f < 10; ++f) rec->Poll(live.emplace_back());
    }
    std::string error;
    auto replay = InputReplay::Load(path.string(), error);
    ASSERT_TRUE(replay) << error;
    // Two events for the tap, two for the key and one for the move. Counted here because the next
    // line moves the recording out.
    ASSERT_EQ(replay->inputs.size(), 5u);
    ReplayInputSource source(std::move(*replay));
    for (int f = 0; f < 10; ++f) {
        std::vector<InputEvent> got;
        source.Poll(got);
        // Asserted, not expected: the loop below indexes the live events by the replayed count and
        // would run past the end if it were larger.
        ASSERT_EQ(got.size(), live[static_cast<size_t>(f)].size()) << "frame " << f;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SameEvent(got[i], live[static_cast<size_t>(f)][i])) << "frame " << f;
    }
    EXPECT_TRUE(source.finished());
}

TEST(InputRecording, AnUnwritablePlaceIsAClearError) {
    std::string error;
    // The null source is never polled, since Create already fails on opening the file. The end of
    // the message is the system's own text for a missing directory.
    EXPECT_FALSE(RecordingInputSource::Create("/nonexistent-dir/rec.jsonl", nullptr, error));
    EXPECT_EQ(error, "cannot write the recording /nonexistent-dir/rec.jsonl: No such file or directory");
}
