#include "app/run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app/boot.h"
#include "app/frame_stats.h"
#include "bot/bot.h"
#include "bot/shot_names.h"
#include "content/art/splash.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/input/input_recording.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/platform/haptics.h"
#include "engine/ui/screen.h"
#include "services/audio/audio_clips.h"
#include "services/haptics/haptics.h"
#include "services/notifications/desktop_notifications.h"
#include "services/notifications/notifications.h"

namespace glacimel {

namespace {

// Splash frames spend about this long compiling shaders (a frame at 60 Hz).
constexpr std::chrono::milliseconds kShaderWarmUpBudget{16};

// The devices of one run: a window (or none when headless), the renderer and audio.
struct Backend {
    std::unique_ptr<eng::SdlWindow> window;
    std::unique_ptr<eng::Renderer> renderer;

    ~Backend() {
        Tessary::HyperCasual::Haptics::UseDevice(nullptr);
        Tessary::Notifications::NotificationsManager::UseHandler(nullptr);
        eng::RenderSystem::Uninstall();
        renderer.reset(); // before the window: the GL device needs its context
        eng::Audio::Shutdown();
        window.reset();
    }
};

// The window (or none) and the renderer: what the first picture needs, before the world.
std::string CreateDevices(const Options& options, Backend& b) {
    if (options.mode == RunMode::Headless) {
        b.renderer = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        eng::Screen::SetSize(options.windowWidth, options.windowHeight);
    } else {
        eng::WindowDesc desc;
        desc.width = options.windowWidth;
        desc.height = options.windowHeight;
        desc.offscreen = options.mode == RunMode::Offscreen;
        std::string error;
        b.window = eng::SdlWindow::Create(desc, &error);
        if (!b.window) return "cannot open the window: " + error;
        auto device = eng::CreateGlRenderDevice(eng::SdlWindow::GlLoader(), &error);
        if (!device) return "cannot start OpenGL 3.3: " + error;
        b.renderer = std::make_unique<eng::Renderer>(std::move(device));
        eng::Screen::SetSize(b.window->drawableWidth(), b.window->drawableHeight());
    }
    eng::Renderer::SetCurrent(b.renderer.get());
    return {};
}

// Sound, haptics, notifications and the game's shaders, once the session is up.
void CompleteBackend(const Options& options, const std::string& dataDir, Backend& b) {
    // Offscreen runs are silent and stay on the desktop's side: they are for pictures and tests.
    if (options.mode != RunMode::Window) {
        // Nobody hears these runs: the lowest rate keeps every sound's timing at a sixth of
        // the synthesis, mixing and memory.
        eng::Audio::Init(nullptr, {.sampleRate = 8000});
    } else {
        if (!eng::Audio::Init(eng::CreateSdlAudioDevice())) eng::Debug::LogWarning("no audio device; the game runs silent");
        Tessary::HyperCasual::Haptics::UseDevice(eng::CreateSdlHapticsDevice());
        Tessary::Notifications::NotificationsManager::UsePackage(std::make_shared<Tessary::Notifications::DesktopNotifications>(
            Tessary::Notifications::DesktopNotificationsDesc{.directory = dataDir}));
    }
    // The sounds synthesise on a worker while the shell builds; the first one played waits.
    Tessary::HyperCasual::AudioClips::BuildInBackground();
    // The game's own shaders ship as files (compiled at first use or behind the splash);
    // the engine's are built in.
    b.renderer->LoadShaderDirectory(eng::Application::assetsPath() + "/shaders");
    eng::RenderSystem::SetScreenSize(eng::Screen::width(), eng::Screen::height());
    eng::RenderSystem::Install(b.renderer.get());
}

void WireWindowEvents(eng::SdlWindow& window) {
    window.onQuit = [] { eng::Application::Quit(); };
    window.onFocus = [](bool focus) { eng::Engine::SendFocus(focus); };
    window.onPause = [](bool paused) { eng::Engine::SendPause(paused); };
    window.onLowMemory = [] { eng::Engine::SendLowMemory(); };
    window.onResize = [](int w, int h) {
        eng::Screen::SetSize(w, h);
        eng::RenderSystem::SetScreenSize(w, h);
    };
}

bool SaveScreenshot(eng::Renderer& renderer, const std::string& path) {
    std::string error;
    if (!eng::WritePng(path, renderer.ReadScreen(), &error)) {
        std::fprintf(stderr, "glacimel: cannot write the screenshot %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

int Run(const Options& options) {
    // A replay is read whole before anything starts: a bad line stops the run unplayed.
    std::optional<eng::InputReplay> replay;
    if (!options.replay.empty()) {
        std::string error;
        replay = eng::InputReplay::Load(options.replay, error);
        if (!replay) {
            std::fprintf(stderr, "glacimel: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<eng::RecordingInputSource> recorder;
    if (!options.record.empty()) {
        std::string error;
        recorder = eng::RecordingInputSource::Create(options.record, nullptr, error);
        if (!recorder) {
            std::fprintf(stderr, "glacimel: %s\n", error.c_str());
            return 1;
        }
    }
    // GLACIMEL_STARTUP_MARKS: start-up milestones on stdout, for the start-up bench.
    const bool marks = std::getenv("GLACIMEL_STARTUP_MARKS") != nullptr;
    auto mark = [](const char* what) {
        std::printf("glacimel-mark %s\n", what);
        std::fflush(stdout);
    };
    if (marks) Tessary::Content::SplashScreen::SetReadyListener([mark] { mark("ready"); });

    // The splash goes up first of all, then the session and the shell build behind it.
    Backend backend;
    if (std::string error = CreateDevices(options, backend); !error.empty()) {
        std::fprintf(stderr, "glacimel: %s\n", error.c_str());
        return 1;
    }
    if (backend.window) {
        Tessary::Content::SplashScreen::PresentFirstFrame(*backend.renderer, eng::Screen::width(), eng::Screen::height());
        backend.window->SwapBuffers();
        if (marks) {
            backend.renderer->device().Finish(); // the splash is really out
            mark("first-frame");
        }
    }
    Session session(options);
    if (!session.ok()) {
        std::fprintf(stderr, "glacimel: %s\n", session.error().c_str());
        return 1;
    }
    CompleteBackend(options, session.dataDir(), backend);
    if (backend.window) {
        WireWindowEvents(*backend.window);
        eng::Engine::SetInputSource(backend.window.get());
    }
    // --autoplay: the bot is the only player (the window is still polled for its events).
    std::unique_ptr<bot::Autoplay> autoplay;
    std::string pendingShot; // the picture due from the next frame drawn (--shots)
    if (!options.shotsDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.shotsDir, ec);
        if (ec) {
            std::fprintf(stderr, "glacimel: cannot make the folder %s: %s\n", options.shotsDir.c_str(), ec.message().c_str());
            return 1;
        }
    }
    if (options.autoplay > 0 || !options.stopAt.empty()) {
        bot::AutoplayConfig config;
        // --stop-at alone: the bot plays on for as long as it takes.
        config.levels = options.autoplay > 0 ? options.autoplay : 1000000;
        config.ads = bot::ParseAdsPolicy(options.ads);
        if (!options.stopAt.empty()) {
            config.shots = {options.stopAt};
            config.quitAfterShots = true;
        } else if (!options.shotsDir.empty()) {
            for (std::string_view name : bot::ShotNames()) config.shots.emplace_back(name);
            config.onShot = [&pendingShot, dir = options.shotsDir](std::string_view name) {
                pendingShot = dir + "/" + std::string(name) + ".png";
            };
        }
        autoplay = std::make_unique<bot::Autoplay>(config, backend.window.get());
        eng::Engine::SetInputSource(autoplay->input());
    }
    std::unique_ptr<eng::ReplayInputSource> replaySource;
    if (replay) {
        replaySource = std::make_unique<eng::ReplayInputSource>(std::move(*replay), backend.window.get());
        eng::Engine::SetInputSource(replaySource.get());
    }
    if (recorder) {
        eng::InputSource* played = replaySource ? replaySource.get() : autoplay ? autoplay->input() : backend.window.get();
        recorder->SetInner(played);
        eng::Engine::SetInputSource(recorder.get());
    }

    FrameStats stats;
    session.Start();
    long long frame = 0;
    bool quitAsked = false;
    int status = 0;
    // A real-time headless run paces itself at 60 frames a second instead of spinning;
    // windows pace with vsync.
    const bool paced = options.mode == RunMode::Headless && options.realtime;
    auto nextFrame = std::chrono::steady_clock::now();
    for (;;) {
        stats.BeginFrame();
        const bool running = eng::Engine::Step();
        eng::Audio::Update(eng::Time::unscaledDeltaTime());
        const auto& frameStats = backend.renderer->stats();
        stats.NoteDraws(frameStats.drawCalls, frameStats.triangles);
        if (!running && !options.screenshot.empty() && !SaveScreenshot(*backend.renderer, options.screenshot)) status = 1;
        if (!pendingShot.empty()) {
            if (!SaveScreenshot(*backend.renderer, pendingShot)) status = 1;
            pendingShot.clear();
        }
        if (backend.window) backend.window->SwapBuffers();
        stats.EndFrame();
        // The splash needs one shader; the rest compile behind it, as many a frame as fit in
        // the budget, so the first picture is not held up and the menu finds them ready.
        if (frame > 0 && Tessary::Content::SplashScreen::Showing()) {
            const auto until = std::chrono::steady_clock::now() + kShaderWarmUpBudget;
            while (backend.renderer->WarmUpShaders(1) > 0 && std::chrono::steady_clock::now() < until) {
            }
        }
        if (!running) break;
        if (autoplay && !autoplay->Tick()) break;
        ++frame;
        // --frames ends the run through the normal quit path (the quit query and hooks).
        if (options.frames > 0 && frame >= options.frames && !quitAsked) {
            eng::Application::Quit();
            quitAsked = true;
        }
        if (paced) {
            nextFrame += std::chrono::microseconds(16667);
            const auto now = std::chrono::steady_clock::now();
            if (nextFrame < now) nextFrame = now;
            std::this_thread::sleep_until(nextFrame);
        }
    }
    if (autoplay && autoplay->exitStatus() != 0) status = autoplay->exitStatus();
    if (options.stats) std::fprintf(stderr, "%s\n", stats.ToJson().c_str());
    // The world goes before the devices, so components release their GPU and audio handles.
    eng::Engine::Shutdown();
    return status;
}

} // namespace glacimel
