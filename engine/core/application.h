// Application: product name, version, data directory, platform, quit and its query,
// focus and pause, opening web pages.
#pragma once

#include <functional>
#include <string>

#include "engine/core/event.h"

namespace eng {

enum class RuntimePlatform { LinuxPlayer, LinuxEditor, Unknown };

class Application {
public:
    static std::string productName();   // "Glacimel"
    static std::string version();       // the build's project version
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The read-only assets (tables, shaders, fonts): $GLACIMEL_ASSETS when set; else
    // share/glacimel/assets beside the binary's prefix (an installed game); else the
    // source tree the build came from. Resolved once, so it costs nothing per call.
    static const std::string& assetsPath();
    static RuntimePlatform platform();
    static bool isPlaying();
    static bool isFocused();

    // Asks to quit; the quit happens at the end of the frame if every wantsToQuit
    // handler answers true.
    static void Quit();
    static bool isQuitting();

    // Opens http and https addresses in the desktop's browser (xdg-open, no shell).
    // Answers false for any other scheme or when it cannot be started.
    static bool OpenURL(const std::string& url);

    // Handlers answer whether the quit may go ahead.
    static Event<void(bool&)> wantsToQuit;
    static Event<void()> quitting;
    static Event<void(bool)> focusChanged;
    static Event<void()> lowMemory;
};

} // namespace eng
