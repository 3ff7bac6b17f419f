// Haptics: the eleven pulses, the switch and device gates, and the rumble patterns.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "services/haptics/haptics.h"
#include "template/save/save_data.h"

using Tessary::HyperCasual::Haptics;
using Tessary::HyperCasual::Settings;
using Call = eng::RecordingHapticsDevice::Call;
using CallType = eng::RecordingHapticsDevice::CallType;

namespace {

// One row per haptic operation: how to trigger it and the single device call it must cause. The
// name only labels failures.
struct Pulse {
    const char* name;
    std::function<void()> play;
    Call expected;
};

// Shared by the tests of the pulses, the switch and the device gate, so a row added here is
// covered by all of them; the count of 11 in the switch test must then change too. The Custom row
// has to fill in a kind to reach the two numbers after it, but that kind is never compared.
std::vector<Pulse> Pulses() {
    using K = eng::HapticKind;
    return {
        {"Selection", Haptics::Selection, {CallType::Play, K::Selection}},
        {"Success", Haptics::Success, {CallType::Play, K::Success}},
        {"Warning", Haptics::Warning, {CallType::Play, K::Warning}},
        {"Failure", Haptics::Failure, {CallType::Play, K::Failure}},
        {"LightImpact", Haptics::LightImpact, {CallType::Play, K::LightImpact}},
        {"MediumImpact", Haptics::MediumImpact, {CallType::Play, K::MediumImpact}},
        {"HeavyImpact", Haptics::HeavyImpact, {CallType::Play, K::HeavyImpact}},
        {"RigidImpact", Haptics::RigidImpact, {CallType::Play, K::RigidImpact}},
        {"SoftImpact", Haptics::SoftImpact, {CallType::Play, K::SoftImpact}},
        {"Vibrate", Haptics::Vibrate, {CallType::Vibrate}},
        {"Custom", [] { Haptics::Custom(0.7f, 0.2f); }, {CallType::Transient, K::Selection, 0.7f, 0.2f}},
    };
}

class HapticsTest : public ::testing::Test {
protected:
    // The in-memory store keeps the haptics switch away from saved preferences and gives each test
    // a fresh one. Haptics shares the device with the fixture, so tests can read the calls
    // recorded on it.
    void SetUp() override {
        eng::PlayerPrefs::Use(std::make_unique<eng::MemoryPrefsStore>());
        Haptics::UseDevice(device);
    }
    // The chosen device outlives a test inside Haptics, so it is dropped here to keep later tests
    // from playing on this one.
    void TearDown() override { Haptics::UseDevice(nullptr); }
    std::shared_ptr<eng::RecordingHapticsDevice> device = std::make_shared<eng::RecordingHapticsDevice>(true);
};

TEST_F(HapticsTest, EachOperationPlaysItsOwnPulse) {
    for (const Pulse& p : Pulses()) {
        device->calls.clear();
        p.play();
        // Has to be an ASSERT: the next line reads calls[0], which does not exist if nothing was
        // played.
        ASSERT_EQ(device->calls.size(), 1u) << p.name;
        const Call& c = device->calls[0];
        EXPECT_EQ(c.type, p.expected.type) << p.name;
        // Vibrate and transient calls carry no meaningful kind, so it is compared for Play alone.
        if (c.type == CallType::Play) {
            EXPECT_EQ(c.kind, p.expected.kind) << p.name;
        }
        // Rows that give no intensity or sharpness compare against the defaults of Call, so a
        // plain pulse with stray values fails too.
        EXPECT_FLOAT_EQ(c.intensity, p.expected.intensity) << p.name;
        EXPECT_FLOAT_EQ(c.sharpness, p.expected.sharpness) << p.name;
    }
}

TEST_F(HapticsTest, SwitchOffSilencesAllElevenAndOnBringsThemBack) {
    Settings::ChangeHaptics(false);
    for (const Pulse& p : Pulses())
        p.play();
    EXPECT_TRUE(device->calls.empty());
    Settings::ChangeHaptics(true);
    for (const Pulse& p : Pulses())
        p.play();
    // The list was empty just before the switch came back on, so 11 means exactly one call for
    // each pulse.
    EXPECT_EQ(device->calls.size(), 11u);
}

TEST_F(HapticsTest, DeviceWithoutHapticsGetsNoCalls) {
    // The device stays connected and would still record a call, so an empty list proves that
    // Haptics asks for support before playing.
    device->supported = false;
    for (const Pulse& p : Pulses())
        p.play();
    EXPECT_TRUE(device->calls.empty());
}

TEST_F(HapticsTest, NoDeviceChosenIsASilentNullDevice) {
    Haptics::UseDevice(nullptr);
    EXPECT_FALSE(Haptics::Device().Supported());
    for (const Pulse& p : Pulses())
        p.play(); // nothing to observe but that nothing breaks
    // The fixture still holds the old device, which shows that no pulse reaches it after it was
    // replaced.
    EXPECT_TRUE(device->calls.empty());
}

TEST(RumblePatterns, EveryPulseIsAudibleOnTheMotorsAndWithinRange) {
    using K = eng::HapticKind;
    // These are the nine kinds sent through Play. Vibrate and Custom have no kind of their own and
    // so no entry here.
    for (K k : {K::Selection, K::Success, K::Warning, K::Failure, K::LightImpact, K::MediumImpact,
                K::HeavyImpact, K::RigidImpact, K::SoftImpact}) {
        const eng::RumblePattern p = eng::RumbleFor(k);
        EXPECT_GT(p.milliseconds, 0u) << eng::HapticKindName(k);
        // The sum only requires one motor to run, since a pulse may use just one. The maximum
        // below then bounds both at once.
        EXPECT_GT(p.low + p.high, 0.0f) << eng::HapticKindName(k);
        EXPECT_LE(std::max(p.low, p.high), 1.0f) << eng::HapticKindName(k);
    }
    // Weight orders the impacts; rigid is crisp, soft is dull.
    EXPECT_LT(eng::RumbleFor(K::LightImpact).low, eng::RumbleFor(K::MediumImpact).low);
    EXPECT_LT(eng::RumbleFor(K::MediumImpact).low, eng::RumbleFor(K::HeavyImpact).low);
    EXPECT_GT(eng::RumbleFor(K::RigidImpact).high, eng::RumbleFor(K::RigidImpact).low);
    EXPECT_GT(eng::RumbleFor(K::SoftImpact).low, eng::RumbleFor(K::SoftImpact).high);
}

TEST(RumblePatterns, TransientSplitsIntensityBySharpnessAndClampsBoth) {
    const eng::RumblePattern dull = eng::RumbleForTransient(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(dull.low, 1.0f);
    EXPECT_FLOAT_EQ(dull.high, 0.0f);
    // Both inputs are out of range: 3 is clamped to 1 and -2 to 0, which gives the same split as
    // the dull case above, 1 on low and 0 on high.
    const eng::RumblePattern wild = eng::RumbleForTransient(3.0f, -2.0f);
    EXPECT_FLOAT_EQ(wild.low, 1.0f);
    EXPECT_FLOAT_EQ(wild.high, 0.0f);
    // A negative intensity is clamped to 0, so neither motor runs whatever the sharpness.
    const eng::RumblePattern none = eng::RumbleForTransient(-1.0f, 0.5f);
    EXPECT_FLOAT_EQ(none.low + none.high, 0.0f);
}

} // namespace

namespace {

// Whatever hardware the machine has, the SDL device answers at once and never throws;
// without a rumble device it is a silent one.
TEST(SdlHaptics, CreatesQueriesAndPlaysWithoutHardwareWithinAMoment) {
    // Taken before the device is created and compared after its block ends, so the limit covers
    // creation, every call and destruction.
    const auto start = std::chrono::steady_clock::now();
    {
        std::unique_ptr<eng::HapticsDevice> sdl = eng::CreateSdlHapticsDevice();
        ASSERT_NE(sdl, nullptr);
        // The answer depends on the machine, so it is not checked itself, only that a second query
        // agrees with it.
        const bool supported = sdl->Supported();
        EXPECT_EQ(sdl->Supported(), supported) << "a second query within the rescan interval agrees";
        sdl->Play(eng::HapticKind::Success);
        sdl->Vibrate();
        sdl->Transient(0.5f, 0.5f);
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}

} // namespace
