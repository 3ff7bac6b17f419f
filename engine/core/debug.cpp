/*
 * Sends each log message to stderr, if it is severe enough, and then to the registered hooks on
 * the calling thread. All entry points share one process-wide state. The hook list is replaced
 * whole on each add or remove, while Write goes through the snapshot it took.
 */
#include "engine/core/debug.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {

struct HookEntry {
    int id = 0;
    bool mainThreadOnly = false;
    LogHook hook;
};

struct LogState {
    std::mutex mutex;
    // Copy-on-write list: logging takes a snapshot under the lock and calls the hooks
    // outside it, so a hook may log or add hooks without deadlocking.
    std::shared_ptr<const std::vector<HookEntry>> hooks = std::make_shared<std::vector<HookEntry>>();
    int nextId = 1;
    // Starts as whichever thread first touches the log, until SetMainThread names another.
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> echoRank{1}; // warnings and worse reach stderr
};

LogState& State() {
    static LogState s;
    return s;
}

// Severity rank for echo filtering: Log 0, Warning 1, the rest 2.
int Rank(LogType t) {
    switch (t) {
    case LogType::Log: return 0;
    case LogType::Warning: return 1;
    default: return 2;
    }
}

int AddHook(LogHook hook, bool mainOnly) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Edits a copy, because a Write on another thread may be walking the current list.
    auto next = std::make_shared<std::vector<HookEntry>>(*s.hooks);
    int id = s.nextId++;
    next->push_back({id, mainOnly, std::move(hook)});
    s.hooks = std::move(next);
    return id;
}

} // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
    }
    // Reached only by a value outside the enum, such as one cast from an int.
    return "Log";
}

void Debug::Write(LogType type, std::string_view message) {
    LogState& s = State();
    std::string text(message);
    // The echo level limits stderr alone; hooks below get messages of every level.
    if (Rank(type) >= s.echoRank.load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "[%s] %s\n", std::string(LogTypeName(type)).c_str(), text.c_str());
    }
    // Holding this pointer keeps the list and its hooks alive through the loop, even if a hook
    // removes itself.
    std::shared_ptr<const std::vector<HookEntry>> hooks;
    {
        std::lock_guard lock(s.mutex);
        hooks = s.hooks;
    }
    const bool onMain = IsMainThread();
    for (const HookEntry& h : *hooks) {
        if (h.mainThreadOnly && !onMain) continue;
        // The stack trace argument is always empty.
        h.hook(text, std::string(), type);
    }
}

void Debug::Log(std::string_view m) { Write(LogType::Log, m); }
void Debug::LogWarning(std::string_view m) { Write(LogType::Warning, m); }
void Debug::LogError(std::string_view m) { Write(LogType::Error, m); }
void Debug::LogException(std::string_view m) { Write(LogType::Exception, m); }
void Debug::LogAssertion(std::string_view m) { Write(LogType::Assert, m); }

int Debug::AddMainThreadHook(LogHook hook) { return AddHook(std::move(hook), true); }
int Debug::AddThreadedHook(LogHook hook) { return AddHook(std::move(hook), false); }

// A Write that took its snapshot earlier can still call the hook after this returns, so whatever
// the hook uses must outlive such calls. An unknown id changes nothing.
void Debug::RemoveHook(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    auto next = std::make_shared<std::vector<HookEntry>>(*s.hooks);
    std::erase_if(*next, [id](const HookEntry& h) { return h.id == id; });
    s.hooks = std::move(next);
}

// Goes through Rank because the enum's numbers don't follow severity: Error is 0 and Log is 3.
// Passing Error, Assert or Exception has the same effect, hiding logs and warnings.
void Debug::SetEchoLevel(LogType minimumShown) { State().echoRank.store(Rank(minimumShown)); }
void Debug::SetMainThread() { State().mainThread = std::this_thread::get_id(); }
bool Debug::IsMainThread() { return std::this_thread::get_id() == State().mainThread; }

} // namespace eng
