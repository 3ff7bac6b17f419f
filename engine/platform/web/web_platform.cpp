/*
 * Calls from the web build's C++ into JavaScript: hooks the page may put on Module, and the
 * browser's vibration. Each hook is tested before it is called, so a page that lacks one is left
 * alone. A haptic request becomes a rumble pattern first, then a single pulse length in
 * milliseconds.
 */
#if defined(__EMSCRIPTEN__)

#include "engine/platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/between_frames.h"

namespace eng::web {

void InstallDataSync() {
    static int round = 0;
    // Once Add has given a non-zero value, further calls return here, so the sync is not
    // registered twice.
    if (round != 0) return;
    // The page only syncs when something was written since the last sync.
    round = BetweenFrames::Add([] { EM_ASM({ if (Module.glacimelSyncData) Module.glacimelSyncData(); }); });
}

void NotifyExit(int status) {
    EM_ASM({ if (Module.glacimelExited) Module.glacimelExited($0); }, status);
}

void ReportUncaught(const char* what) {
    EM_ASM({ if (Module.glacimelUncaught) Module.glacimelUncaught(UTF8ToString($0)); }, what);
    std::abort();
}

namespace {

// A phone's motor has one strength: a weaker pulse is rendered as a shorter one.
void Pulse(const RumblePattern& p) {
    const float strength = std::max(p.low, p.high);
    if (strength <= 0.02f || p.milliseconds == 0) return;
    // The length scales with strength: 100 ms at 0.5 gives 100 * (0.4 + 0.3) = 70 ms.
    const int ms = static_cast<int>(std::lround(static_cast<float>(p.milliseconds) * (0.4f + 0.6f * strength)));
    // A short, weak pulse can round to 0, and vibrate(0) would cancel a running vibration.
    EM_ASM({ try { if (navigator.vibrate) navigator.vibrate($0); } catch (e) {} }, std::max(ms, 1));
}

class VibrationHapticsDevice final : public HapticsDevice {
public:
    bool Supported() override { return EM_ASM_INT({ return typeof navigator.vibrate === "function" ? 1 : 0; }) != 0; }
    void Play(HapticKind kind) override { Pulse(RumbleFor(kind)); }
    void Vibrate() override { Pulse(RumbleForVibrate()); }
    void Transient(float intensity, float sharpness) override { Pulse(RumbleForTransient(intensity, sharpness)); }
};

} // namespace

std::unique_ptr<HapticsDevice> CreateVibrationHapticsDevice() { return std::make_unique<VibrationHapticsDevice>(); }

} // namespace eng::web

#endif
