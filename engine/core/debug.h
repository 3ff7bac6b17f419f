// Debug log with levels and two hooks.
//
// Index
//   LogType                 Log, Warning, Error, Exception, Assert
//   Debug::Log...           write a message (any thread)
//   Debug::AddMainThreadHook / AddThreadedHook / RemoveHook
//   Debug::SetMainThread    the engine marks its main thread at start
//
// Hooks: the main-thread hook runs only for messages logged on the main thread; the
// threaded hook runs for every message, on the thread that logged it, so it must be
// safe to call from any thread. A message logged on the main thread reaches both.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// "Error", "Assert", "Warning", "Log", "Exception".
std::string_view LogTypeName(LogType type);

using LogHook = std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message);
    static void LogAssertion(std::string_view message);
    static void Write(LogType type, std::string_view message);

    // Hooks return an id for RemoveHook. Adding and removing are thread-safe.
    static int AddMainThreadHook(LogHook hook);
    static int AddThreadedHook(LogHook hook);
    static void RemoveHook(int id);

    // Messages below this level are not echoed to stderr (hooks still see them).
    static void SetEchoLevel(LogType minimumShown);
    static void SetMainThread();
    static bool IsMainThread();
};

} // namespace eng
