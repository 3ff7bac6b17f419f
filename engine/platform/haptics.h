// Haptics: vibration output behind a small device interface.
//
// Index
//   HapticKind, HapticKindName   the nine standard pulses of a phone's haptics engine
//   RumblePattern, RumbleFor...  how each pulse is rendered on a two-motor rumble device
//   HapticsDevice                the interface: Supported, Play, Vibrate, Transient
//   NullHapticsDevice            no vibration hardware (headless, and the default)
//   RecordingHapticsDevice       the fake for tests: records every call
//   CreateSdlHapticsDevice       SDL rumble (game controllers, then joystick haptics);
//                                implemented in sdl/sdl_haptics.cpp
//
// Main thread only. Every call returns at once: a rumble plays on its own and a new one
// replaces the one still running.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace eng {

enum class HapticKind {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};

inline std::string_view HapticKindName(HapticKind kind) {
    switch (kind) {
    case HapticKind::Selection:
        return "Selection";
    case HapticKind::Success:
        return "Success";
    case HapticKind::Warning:
        return "Warning";
    case HapticKind::Failure:
        return "Failure";
    case HapticKind::LightImpact:
        return "LightImpact";
    case HapticKind::MediumImpact:
        return "MediumImpact";
    case HapticKind::HeavyImpact:
        return "HeavyImpact";
    case HapticKind::RigidImpact:
        return "RigidImpact";
    case HapticKind::SoftImpact:
        return "SoftImpact";
    }
    return "Unknown";
}

// One rumble: the strengths (0..1) of the low-frequency (heavy, soft) and high-frequency
// (light, crisp) motors and how long it lasts.
struct RumblePattern {
    float low = 0.0f;
    float high = 0.0f;
    uint32_t milliseconds = 0;
};

// Impacts scale with weight; rigid ones are crisp (high motor), soft ones dull (low
// motor); notifications are longer than impacts, failure the strongest of them.
inline RumblePattern RumbleFor(HapticKind kind) {
    switch (kind) {
    case HapticKind::Selection:
        return {0.0f, 0.30f, 25};
    case HapticKind::Success:
        return {0.35f, 0.60f, 120};
    case HapticKind::Warning:
        return {0.55f, 0.45f, 150};
    case HapticKind::Failure:
        return {0.80f, 0.50f, 200};
    case HapticKind::LightImpact:
        return {0.15f, 0.35f, 30};
    case HapticKind::MediumImpact:
        return {0.40f, 0.50f, 40};
    case HapticKind::HeavyImpact:
        return {0.80f, 0.60f, 55};
    case HapticKind::RigidImpact:
        return {0.10f, 0.80f, 30};
    case HapticKind::SoftImpact:
        return {0.50f, 0.05f, 45};
    }
    return {};
}

// A phone's default vibration: both motors, 400 ms.
inline RumblePattern RumbleForVibrate() {
    return {0.75f, 0.75f, 400};
}

// A transient pulse: intensity is the strength, sharpness moves it from the low motor
// (0) to the high one (1). Both are clamped to 0..1.
inline RumblePattern RumbleForTransient(float intensity, float sharpness) {
    const float i = std::clamp(intensity, 0.0f, 1.0f);
    const float s = std::clamp(sharpness, 0.0f, 1.0f);
    return {i * (1.0f - s), i * s, 35};
}

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    // Whether something that can vibrate is connected now.
    virtual bool Supported() = 0;
    // One of the nine standard pulses.
    virtual void Play(HapticKind kind) = 0;
    // The plain device vibration.
    virtual void Vibrate() = 0;
    // A short pulse; intensity and sharpness 0..1.
    virtual void Transient(float intensity, float sharpness) = 0;
};

class NullHapticsDevice final : public HapticsDevice {
public:
    bool Supported() override { return false; }
    void Play(HapticKind) override {}
    void Vibrate() override {}
    void Transient(float, float) override {}
};

// Records every call, in order. supported is what Supported answers.
class RecordingHapticsDevice final : public HapticsDevice {
public:
    enum class CallType { Play, Vibrate, Transient };
    struct Call {
        CallType type = CallType::Play;
        HapticKind kind = HapticKind::Selection; // Play only
        float intensity = 0.0f;                  // Transient only
        float sharpness = 0.0f;                  // Transient only
    };

    explicit RecordingHapticsDevice(bool supported = true) : supported(supported) {}
    bool supported = true;
    std::vector<Call> calls;

    bool Supported() override { return supported; }
    void Play(HapticKind kind) override { calls.push_back({CallType::Play, kind}); }
    void Vibrate() override { calls.push_back({CallType::Vibrate}); }
    void Transient(float intensity, float sharpness) override {
        calls.push_back({CallType::Transient, HapticKind::Selection, intensity, sharpness});
    }
};

// Rumble through SDL: the first game controller that can rumble, else the first joystick
// haptic device with a rumble effect. Initialises SDL's game-controller and haptic
// subsystems on creation (and quits them when destroyed); looks for a device again at
// most once a second while none is open, so one plugged in later is found. Never null:
// without SDL support the device answers Supported() false.
std::unique_ptr<HapticsDevice> CreateSdlHapticsDevice();

} // namespace eng
