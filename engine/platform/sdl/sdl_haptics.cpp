// SDL rumble for the haptics interface (engine/platform/haptics.h).
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/debug.h"
#include "engine/platform/haptics.h"

namespace eng {

namespace {

// At least this long passes between two scans: after one at 5000 ms, a call at 5999 is turned away
// (999 < 1000) and one at 6000 scans again.
constexpr Uint64 kRescanMs = 1000;

// Scales 0..1 to SDL's 16-bit motor range, rounding to nearest: 0.5 gives 32768. The clamp comes
// first so the cast can't overflow; full strength is 65535.5, which truncates to 65535.
Uint16 Motor(float strength) {
    return static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f + 0.5f);
}

// Play, Vibrate and Transient each build a RumblePattern and hand it to Rumble, which gets a
// device from Ensure. At most one of controller_ and haptic_ is open at a time, because Scan runs
// only when both are null and stops at the first match.
class SdlHapticsDevice final : public HapticsDevice {
public:
    SdlHapticsDevice() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) == 0) {
            subsystems_ = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;
        } else if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            // Controllers can rumble without the haptic subsystem.
            subsystems_ = SDL_INIT_GAMECONTROLLER;
        } else {
            Debug::Log(std::string("haptics: SDL controllers unavailable: ") + SDL_GetError());
        }
    }
    ~SdlHapticsDevice() override {
        // Devices must be closed while their subsystem is still up, so this comes before the quit.
        Close();
        if (subsystems_)
            SDL_QuitSubSystem(subsystems_);
    }
    SdlHapticsDevice(const SdlHapticsDevice&) = delete;
    SdlHapticsDevice& operator=(const SdlHapticsDevice&) = delete;

    bool Supported() override { return Ensure(); }
    void Play(HapticKind kind) override { Rumble(RumbleFor(kind)); }
    void Vibrate() override { Rumble(RumbleForVibrate()); }
    void Transient(float intensity, float sharpness) override {
        Rumble(RumbleForTransient(intensity, sharpness));
    }

private:
    void Rumble(const RumblePattern& p) {
        // A pattern without a duration, such as RumbleFor's fallback for an unlisted kind, plays
        // nothing.
        if (!Ensure() || p.milliseconds == 0)
            return;
        if (controller_) {
            SDL_GameControllerRumble(controller_, Motor(p.low), Motor(p.high), p.milliseconds);
        } else if (haptic_) {
            // SDL's simple haptic rumble takes a single strength, so the stronger motor decides:
            // Success (0.35, 0.60) plays at 0.60.
            SDL_HapticRumblePlay(haptic_, std::max(p.low, p.high), p.milliseconds);
        }
    }

    // An open, attached device, looking for one when there is none (rate-limited).
    bool Ensure() {
        // A controller that was pulled out is dropped here, so the same call can go on to look for
        // another.
        if (controller_ && !SDL_GameControllerGetAttached(controller_))
            Close();
        if (controller_ || haptic_)
            return true;
        if (!subsystems_)
            return false;
        const Uint64 now = SDL_GetTicks64();
        // scanned_ lets the very first call scan even when SDL's clock is still below 1000 ms and
        // lastScan_ is 0.
        if (scanned_ && now - lastScan_ < kRescanMs)
            return false;
        scanned_ = true;
        lastScan_ = now;
        Scan();
        return controller_ || haptic_;
    }

    void Scan() {
        const int joysticks = SDL_NumJoysticks();
        for (int i = 0; i < joysticks && !controller_; ++i) {
            if (!SDL_IsGameController(i))
                continue;
            SDL_GameController* gc = SDL_GameControllerOpen(i);
            if (!gc)
                continue;
            if (SDL_GameControllerHasRumble(gc)) {
                controller_ = gc;
                // SDL may have no name for the device, and a null pointer must not be appended to
                // a std::string.
                Debug::Log(std::string("haptics: rumble on ") +
                           (SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "controller"));
            } else {
                SDL_GameControllerClose(gc);
            }
        }
        // The haptic calls below need their subsystem, which is missing when the constructor fell
        // back to controllers alone.
        if (controller_ || !(subsystems_ & SDL_INIT_HAPTIC))
            return;
        const int haptics = SDL_NumHaptics();
        for (int i = 0; i < haptics && !haptic_; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (!h)
                continue;
            // SDL_HapticRumblePlay works only after a successful SDL_HapticRumbleInit, so a device
            // that fails it is closed and the loop moves on.
            if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
                haptic_ = h;
                Debug::Log(std::string("haptics: rumble on ") +
                           (SDL_HapticName(i) ? SDL_HapticName(i) : "haptic device"));
            } else {
                SDL_HapticClose(h);
            }
        }
    }

    void Close() {
        if (controller_)
            SDL_GameControllerClose(controller_);
        if (haptic_)
            SDL_HapticClose(haptic_);
        // Ensure reads null pointers as "nothing open" and may then scan again.
        controller_ = nullptr;
        haptic_ = nullptr;
    }

    // The SDL flags the constructor brought up, for the destructor to quit. With 0, Ensure gives
    // up before it touches SDL's device lists.
    Uint32 subsystems_ = 0;
    SDL_GameController* controller_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
    bool scanned_ = false;
    Uint64 lastScan_ = 0;
};

} // namespace

std::unique_ptr<HapticsDevice> CreateSdlHapticsDevice() {
    return std::make_unique<SdlHapticsDevice>();
}

} // namespace eng
