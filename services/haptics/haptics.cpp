/*
 * Sends the game's vibration pulses to one replaceable device. The named pulses go through Play,
 * while Vibrate and Custom call the device themselves; all of them ask Gate first. Gate checks on
 * each pulse, so a changed switch counts from the next one.
 */
#include "services/haptics/haptics.h"

#include "template/save/save_data.h"

namespace Tessary::HyperCasual {

namespace {
// A function-local static, created on first use, so a pulse before UseDevice already finds a
// device.
std::shared_ptr<eng::HapticsDevice>& Current() {
    static std::shared_ptr<eng::HapticsDevice> device = std::make_shared<eng::NullHapticsDevice>();
    return device;
}
} // namespace

void Haptics::UseDevice(std::shared_ptr<eng::HapticsDevice> device) {
    // The pointer is never left null, which lets Device dereference it unchecked.
    Current() = device ? std::move(device) : std::make_shared<eng::NullHapticsDevice>();
}

// The reference does not keep the device alive; do not hold it across UseDevice.
eng::HapticsDevice& Haptics::Device() {
    return *Current();
}

eng::HapticsDevice* Haptics::Gate() {
    // The switch first: it is a cheap read, while asking the device may scan for hardware.
    if (!Settings::Haptics())
        return nullptr;
    eng::HapticsDevice& d = Device();
    return d.Supported() ? &d : nullptr;
}

void Haptics::Play(eng::HapticKind kind) {
    if (eng::HapticsDevice* d = Gate())
        d->Play(kind);
}

void Haptics::Selection() {
    Play(eng::HapticKind::Selection);
}
void Haptics::Success() {
    Play(eng::HapticKind::Success);
}
void Haptics::Warning() {
    Play(eng::HapticKind::Warning);
}
void Haptics::Failure() {
    Play(eng::HapticKind::Failure);
}
void Haptics::LightImpact() {
    Play(eng::HapticKind::LightImpact);
}
void Haptics::MediumImpact() {
    Play(eng::HapticKind::MediumImpact);
}
void Haptics::HeavyImpact() {
    Play(eng::HapticKind::HeavyImpact);
}
void Haptics::RigidImpact() {
    Play(eng::HapticKind::RigidImpact);
}
void Haptics::SoftImpact() {
    Play(eng::HapticKind::SoftImpact);
}

void Haptics::Vibrate() {
    if (eng::HapticsDevice* d = Gate())
        d->Vibrate();
}

void Haptics::Custom(float intensity, float sharpness) {
    if (eng::HapticsDevice* d = Gate())
        d->Transient(intensity, sharpness);
}

} // namespace Tessary::HyperCasual
