#include "app/run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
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
#include "engine/core/between_frames.h"
#include "engine/core/core.h"
#include "engine/input/input_recording.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/program_cache.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/platform/haptics.h"
#include "engine/ui/screen.h"
#include "services/audio/audio_clips.h"
#include "services/haptics/haptics.h"
#include "services/notifications/desktop_notifications.h"
#include "services/notifications/notifications.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "engine/platform/web/web_platform.h"
#endif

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
        // From the splash's own shader on: a start that finds last run's programs skips the
        // driver's compiler, its time and the memory it keeps.
        device->UseProgramCache(std::make_shared<eng::ProgramCache>(ResolveDataDir(options) + "/shader-cache"));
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
#if defined(__EMSCRIPTEN__)
        Tessary::HyperCasual::Haptics::UseDevice(eng::web::CreateVibrationHapticsDevice());
        eng::web::InstallDataSync();
#else
        Tessary::HyperCasual::Haptics::UseDevice(eng::CreateSdlHapticsDevice());
#endif
        Tessary::Notifications::NotificationsManager::UsePackage(std::make_shared<Tessary::Notifications::DesktopNotifications>(
            Tessary::Notifications::DesktopNotificationsDesc{.directory = dataDir}));
    }
    // The sounds synthesise on a worker while the shell builds; the first one played waits.
    Tessary::HyperCasual::AudioClips::BuildInBackground();
    // The game's own shaders ship as files; only the stages draw them, so they warm up
    // behind the cover of a level's loading rather than behind the splash (see Frame).
    // The engine's are built in.
    b.renderer->LoadShaderDirectory(eng::Application::assetsPath() + "/shaders", true);
    eng::RenderSystem::SetScreenSize(eng::Screen::width(), eng::Screen::height());
    eng::RenderSystem::Install(b.renderer.get());
    if (options.mode == RunMode::Headless) eng::RenderSystem::SetDrawing(false);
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

// One game session from the first picture to the quit, stepped a frame at a time: the
// desktop loops over Frame(), the browser calls it from its frame callback.
class GameRun {
public:
    explicit GameRun(Options options) : options_(std::move(options)) {}

    // Everything up to the first frame; the exit status when the run cannot go on, else -1.
    int Start();
    // One frame; false once the run is over.
    bool Frame();
    // Shuts the world down; the process exit status.
    int Finish();

private:
    const Options options_;
    std::optional<eng::InputReplay> replay_;
    std::unique_ptr<eng::RecordingInputSource> recorder_;
    // Declared before the session: the devices go last.
    Backend backend_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<bot::Autoplay> autoplay_;
    std::unique_ptr<eng::ReplayInputSource> replaySource_;
    FrameStats stats_;
    std::string pendingShot_; // the picture due from the next frame drawn (--shots)
    long long frame_ = 0;
    int sceneLoadedHook_ = -1;
    bool levelLoaded_ = false; // a scene past the menu's came in: every shader is due
    bool quitAsked_ = false;
    int status_ = 0;
    bool paced_ = false;
    std::chrono::steady_clock::time_point nextFrame_;
};

int GameRun::Start() {
    const Options& options = options_;
    // A replay is read whole before anything starts: a bad line stops the run unplayed.
    if (!options.replay.empty()) {
        std::string error;
        replay_ = eng::InputReplay::Load(options.replay, error);
        if (!replay_) {
            std::fprintf(stderr, "glacimel: %s\n", error.c_str());
            return 2;
        }
    }
    if (!options.record.empty()) {
        std::string error;
        recorder_ = eng::RecordingInputSource::Create(options.record, nullptr, error);
        if (!recorder_) {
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
    if (std::string error = CreateDevices(options, backend_); !error.empty()) {
        std::fprintf(stderr, "glacimel: %s\n", error.c_str());
        return 1;
    }
    if (backend_.window) {
        Tessary::Content::SplashScreen::PresentFirstFrame(*backend_.renderer, eng::Screen::width(), eng::Screen::height());
        backend_.window->SwapBuffers();
        if (marks) {
            backend_.renderer->device().Finish(); // the splash is really out
            mark("first-frame");
        }
    }
    session_ = std::make_unique<Session>(options);
    if (!session_->ok()) {
        std::fprintf(stderr, "glacimel: %s\n", session_->error().c_str());
        return 1;
    }
    CompleteBackend(options, session_->dataDir(), backend_);
    if (backend_.window) {
        WireWindowEvents(*backend_.window);
        eng::Engine::SetInputSource(backend_.window.get());
    }
    // --autoplay: the bot is the only player (the window is still polled for its events).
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
        config.nameScreens = options.stats;
        if (!options.stopAt.empty()) {
            config.shots = {options.stopAt};
            config.quitAfterShots = true;
        } else if (!options.shotsDir.empty()) {
            for (std::string_view name : bot::ShotNames()) config.shots.emplace_back(name);
            config.onShot = [this, dir = options.shotsDir](std::string_view name) {
                pendingShot_ = dir + "/" + std::string(name) + ".png";
            };
        }
        autoplay_ = std::make_unique<bot::Autoplay>(config, backend_.window.get());
        eng::Engine::SetInputSource(autoplay_->input());
    }
    if (replay_) {
        replaySource_ = std::make_unique<eng::ReplayInputSource>(std::move(*replay_), backend_.window.get());
        eng::Engine::SetInputSource(replaySource_.get());
    }
    if (recorder_) {
        eng::InputSource* played = replaySource_ ? replaySource_.get() : autoplay_ ? autoplay_->input() : backend_.window.get();
        recorder_->SetInner(played);
        eng::Engine::SetInputSource(recorder_.get());
    }

    // GLACIMEL_FRAME_LOG (with --stats): every frame's figures to that file, for finding spikes.
    if (options.stats && std::getenv("GLACIMEL_FRAME_LOG")) stats_.KeepFrameLog(1 << 20);
    // The level scenes load behind a still picture (the screen cut, or the splash on a
    // first launch), so their loading frame is where the stage shaders can warm unseen.
    sceneLoadedHook_ = eng::SceneManager::sceneLoaded.Add([this](eng::Scene scene, eng::LoadSceneMode) {
        if (scene.buildIndex() >= 2) levelLoaded_ = true;
    });
    session_->Start();
    // A real-time headless run paces itself at 60 frames a second instead of spinning;
    // windows pace with vsync.
    paced_ = options.mode == RunMode::Headless && options.realtime;
    nextFrame_ = std::chrono::steady_clock::now();
    return -1;
}

bool GameRun::Frame() {
    const Options& options = options_;
    // Reading the thread's CPU clock is a system call: only a run that prints the figures pays.
    if (options.stats) stats_.BeginFrame();
    const bool running = eng::Engine::Step();
    eng::Audio::Update(eng::Time::unscaledDeltaTime());
    const auto& frameStats = backend_.renderer->stats();
    if (options.stats) {
        stats_.NoteDraws(frameStats.drawCalls, frameStats.triangles);
        stats_.NoteUploads(frameStats.uploads(), frameStats.programBinds);
    }
    if (!running && !options.screenshot.empty() && !SaveScreenshot(*backend_.renderer, options.screenshot)) status_ = 1;
    if (!pendingShot_.empty()) {
        if (!SaveScreenshot(*backend_.renderer, pendingShot_)) status_ = 1;
        pendingShot_.clear();
    }
    if (backend_.window) backend_.window->SwapBuffers();
    // What single-threaded builds do between frames instead of on workers.
    eng::BetweenFrames::Run();
    if (options.stats) stats_.EndFrame();
    // The splash needs one shader; the menu's compile behind it, as many a frame as fit in
    // the budget, so the first picture is not held up and the menu finds them ready.
    if (frame_ > 0 && Tessary::Content::SplashScreen::Showing()) {
        const auto until = std::chrono::steady_clock::now() + kShaderWarmUpBudget;
        while (backend_.renderer->WarmUpShaders(1) > 0 && std::chrono::steady_clock::now() < until) {
        }
    }
    if (levelLoaded_) {
        backend_.renderer->WarmUpShaders(1 << 30, true);
        levelLoaded_ = false;
    }
    if (!running) return false;
    if (autoplay_ && !autoplay_->Tick()) return false;
    if (autoplay_ && options.stats) stats_.SetScene(autoplay_->shown());
    ++frame_;
    // --frames ends the run through the normal quit path (the quit query and hooks).
    if (options.frames > 0 && frame_ >= options.frames && !quitAsked_) {
        eng::Application::Quit();
        quitAsked_ = true;
    }
    if (paced_) {
        nextFrame_ += std::chrono::microseconds(16667);
        const auto now = std::chrono::steady_clock::now();
        if (nextFrame_ < now) nextFrame_ = now;
        std::this_thread::sleep_until(nextFrame_);
    }
    return true;
}

int GameRun::Finish() {
    if (autoplay_ && autoplay_->exitStatus() != 0) status_ = autoplay_->exitStatus();
    if (options_.stats) std::fprintf(stderr, "%s\n", stats_.ToJson().c_str());
    if (const char* path = std::getenv("GLACIMEL_FRAME_LOG"); options_.stats && path && !stats_.WriteFrameLog(path))
        std::fprintf(stderr, "glacimel: cannot write the frame log %s\n", path);
    if (sceneLoadedHook_ >= 0) eng::SceneManager::sceneLoaded.Remove(sceneLoadedHook_);
    // The world goes before the devices, so components release their GPU and audio handles.
    eng::Engine::Shutdown();
    return status_;
}

#if defined(__EMSCRIPTEN__)
// The browser would see a C++ exception as a bare number: the page reports its message
// and where it was thrown before the game stops.
template <typename F>
auto ReportingUncaught(F&& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        eng::web::ReportUncaught(e.what());
    } catch (...) {
        eng::web::ReportUncaught("an exception of an unknown type");
    }
}

void BrowserFrame(void* arg) {
    auto* run = static_cast<GameRun*>(arg);
    if (ReportingUncaught([run] { return run->Frame(); })) return;
    emscripten_cancel_main_loop();
    const int status = ReportingUncaught([run] { return run->Finish(); });
    delete run;
    eng::web::NotifyExit(status);
}
#endif

} // namespace

int Run(const Options& options) {
    auto run = std::make_unique<GameRun>(options);
#if defined(__EMSCRIPTEN__)
    if (const int status = ReportingUncaught([&run] { return run->Start(); }); status >= 0) return status;
    // The browser owns the loop: main returns and the page calls back once a frame.
    emscripten_set_main_loop_arg(&BrowserFrame, run.release(), 0, false);
    return 0;
#else
    if (const int status = run->Start(); status >= 0) return status;
    while (run->Frame()) {
    }
    return run->Finish();
#endif
}

} // namespace glacimel
