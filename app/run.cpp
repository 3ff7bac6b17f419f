#include "app/run.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/boot.h"
#include "app/frame_stats.h"
#include "engine/core/core.h"

namespace glacimel {

int Run(const Options& options) {
    if (options.mode != RunMode::Headless) {
        std::fprintf(stderr, "glacimel: this build has no window backend yet; use --headless\n");
        return 1;
    }
    Session session(options);
    if (!session.ok()) {
        std::fprintf(stderr, "glacimel: %s\n", session.error().c_str());
        return 1;
    }
    FrameStats stats(options.frames > 0 ? static_cast<size_t>(options.frames) + 8 : 1 << 16);
    session.Start();
    long long frame = 0;
    bool quitAsked = false;
    // A real-time headless run paces itself at 60 frames a second instead of spinning.
    const bool paced = options.realtime;
    auto nextFrame = std::chrono::steady_clock::now();
    for (;;) {
        stats.BeginFrame();
        const bool running = eng::Engine::Step();
        stats.EndFrame();
        if (!running) break;
        if (paced) {
            nextFrame += std::chrono::microseconds(16667);
            const auto now = std::chrono::steady_clock::now();
            if (nextFrame < now) nextFrame = now;
            std::this_thread::sleep_until(nextFrame);
        }
        ++frame;
        // --frames ends the run through the normal quit path (the quit query and hooks).
        if (options.frames > 0 && frame >= options.frames && !quitAsked) {
            eng::Application::Quit();
            quitAsked = true;
        }
    }
    if (options.stats) std::fprintf(stderr, "%s\n", stats.ToJson().c_str());
    return 0;
}

} // namespace glacimel
