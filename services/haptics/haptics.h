// Haptics: the game's named vibration pulses. Each plays one pulse of the haptics
// device, and does nothing while the player's haptics switch (Settings.Haptics) is off or
// the device cannot vibrate.
//
// The device is chosen once by the app (SDL rumble in a window) or by a test (a recording
// fake); until then it is a NullHapticsDevice, so every pulse is a silent no-op.
// Main thread only.
#pragma once

#include <memory>

#include "engine/platform/haptics.h"

namespace Tessary::HyperCasual {

class Haptics {
public:
    static void Selection();
    static void Success();
    static void Warning();
    static void Failure();
    static void LightImpact();
    static void MediumImpact();
    static void HeavyImpact();
    static void RigidImpact();
    static void SoftImpact();
    // The plain device vibration.
    static void Vibrate();
    // A transient pulse; intensity and sharpness 0..1.
    static void Custom(float intensity, float sharpness);

    // Makes device the output (null: back to the NullHapticsDevice).
    static void UseDevice(std::shared_ptr<eng::HapticsDevice> device);
    static eng::HapticsDevice& Device();

private:
    // The device when the switch is on and the device can vibrate; else nullptr.
    static eng::HapticsDevice* Gate();
    static void Play(eng::HapticKind kind);
};

} // namespace Tessary::HyperCasual
