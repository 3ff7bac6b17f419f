/*
 * Answers questions about the running program: where its data and assets live, whether it is
 * playing, focused or quitting, and opens web links. Run state is read from the world in detail,
 * and each query has a fixed answer for when no world exists. The data path is looked up on every
 * call and can be overridden, while the assets path is found once and kept. Quit only leaves a
 * request in the world.
 */
#include "engine/core/application.h"

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <system_error>
#include <spawn.h>
#include <sys/wait.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "engine/core/detail/world.h"

extern char** environ;

namespace eng {

namespace {
// A function-local static is built on first use, so the path can be set even during static
// initialisation elsewhere.
std::string& DataPath() {
    static std::string p;
    return p;
}
} // namespace

Event<void(bool&)> Application::wantsToQuit;
Event<void()> Application::quitting;
Event<void(bool)> Application::focusChanged;
Event<void()> Application::lowMemory;

std::string Application::productName() { return "Glacimel"; }

std::string Application::version() {
#ifdef GLACIMEL_VERSION
    return GLACIMEL_VERSION;
#else
    return "0.0.0";
#endif
}

std::string Application::persistentDataPath() {
    // An override wins, then the environment; variables that are set but empty count as unset. The
    // folder is not created here.
    if (!DataPath().empty()) return DataPath();
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/glacimel";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/glacimel";
    return "./glacimel-data";
}

// An empty path removes the override and brings back the environment lookup.
void Application::SetPersistentDataPath(std::string path) { DataPath() = std::move(path); }

namespace {
std::string FindAssets() {
    namespace fs = std::filesystem;
    // An explicit setting is returned without checking that the folder exists.
    if (const char* env = std::getenv("GLACIMEL_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // <prefix>/bin/glacimel → <prefix>/share/glacimel/assets
        const fs::path installed = exe.parent_path().parent_path() / "share" / "glacimel" / "assets";
        // Requiring the data subfolder lets a program run from a build tree fall through to the
        // defaults below.
        if (fs::is_directory(installed / "data", ec)) return installed.string();
    }
#ifdef GLACIMEL_ASSETS_DIR
    return GLACIMEL_ASSETS_DIR;
#else
    return "assets";
#endif
}
} // namespace

const std::string& Application::assetsPath() {
    // Changes to the environment after the first call have no effect.
    static const std::string path = FindAssets();
    return path;
}
RuntimePlatform Application::platform() { return RuntimePlatform::LinuxPlayer; }
bool Application::isPlaying() { return detail::HasWorld() && detail::W().running; }
bool Application::isFocused() { return !detail::HasWorld() || detail::W().focused; }

void Application::Quit() {
    if (detail::HasWorld()) detail::W().quitRequested = true;
}
bool Application::isQuitting() { return detail::HasWorld() && (detail::W().quit || detail::W().quitRequested); }

bool Application::OpenURL(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20) return false;
#if defined(__EMSCRIPTEN__)
    // A new tab; the address goes over as data, and the new page gets no handle on ours.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return true;
#endif
    // Handed over as one argument: no shell ever sees the address.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number, not -1. Success means the helper was started, not that
    // a page opened.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    // Reaped when it ends (xdg-open may wait on the browser), so no link leaves a zombie.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so it is retried; naming the pid leaves other children
        // alone.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace eng
