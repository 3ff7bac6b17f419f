// The crash-reporting client: breadcrumbs, report attributes, and a report file on a
// fatal signal or an uncaught exception.
//
// Index
//   BreadcrumbLevel, BreadcrumbLevelName
//   Attributes, Breadcrumb, ReportHook
//   ICrashClient           what the game's crash controller calls (fakeable)
//   CrashClientConfig      creation descriptor (ring size)
//   CrashClient            the real client: Install / Uninstall, WriteReport, PrepareCurrentThread
//   RecordingCrashClient   the fake: records, never installs handlers
//
// Report file: <directory>/crashes/<yyyyMMdd-HHmmss-fff>.json (local time; "-1", "-2"...
// appended if that name is taken), one JSON object:
//   {"kind": "signal"|"exception"|"manual", "reason": text, ["signal": "SIGSEGV",
//    "signo": 11, "address": "0x0"], "time": "yyyy-MM-dd HH:mm:ss.fff", "pid": n,
//    "attributes": {k: v}, "breadcrumbs": [{"time", "level", "message", "attributes"}],
//    "backtrace": ["frame", ...]}
// Breadcrumbs are listed oldest first.
//
// Fatal reports run in a signal handler (or std::terminate), so the client prepares
// everything ahead: each breadcrumb and the hooked attributes are serialised when they
// change, the folder is opened at Install, and the handler only reads published,
// immutable buffers and calls write(2). It never waits for a lock. Hooks therefore run
// whenever the attributes or hooks change (and again for each WriteReport), not inside
// the signal handler: a hook must be a pure function of the attribute map it edits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// How important a breadcrumb is.
enum class BreadcrumbLevel { Debug, Info, Warning, Error, Fatal };

// "debug", "info", "warning", "error", "fatal".
std::string_view BreadcrumbLevelName(BreadcrumbLevel level);

// Text-to-text attributes of a breadcrumb or of a report.
using Attributes = std::map<std::string, std::string>;

// One entry of the breadcrumb log.
struct Breadcrumb {
    std::chrono::system_clock::time_point time{}; // when it was added
    BreadcrumbLevel level = BreadcrumbLevel::Info;
    std::string message;
    Attributes attributes;
};

// Edits a report's attributes before the report is written. Must not call the client.
using ReportHook = std::function<void(Attributes& attributes)>;

class ICrashClient {
public:
    virtual ~ICrashClient() = default;
    // Adds one breadcrumb. Safe from any thread; never logs (a log hook may forward here).
    virtual void AddBreadcrumb(BreadcrumbLevel level, std::string message, Attributes attributes = {}) = 0;
    // Sets one report attribute (replacing an earlier value for key).
    virtual void SetAttribute(std::string key, std::string value) = 0;
    // Adds a hook run on the attributes of every report, in the order added.
    virtual void AddReportHook(ReportHook hook) = 0;
    // The breadcrumbs kept now, oldest first.
    virtual std::vector<Breadcrumb> Breadcrumbs() const = 0;
};

struct CrashClientConfig {
    size_t maxBreadcrumbs = 500; // the log keeps the newest this many (at least 1)
};

class CrashClient final : public ICrashClient {
public:
    explicit CrashClient(CrashClientConfig config = {});
    // Uninstalls (see Uninstall) and frees the log.
    ~CrashClient() override;
    CrashClient(const CrashClient&) = delete;
    CrashClient& operator=(const CrashClient&) = delete;

    void AddBreadcrumb(BreadcrumbLevel level, std::string message, Attributes attributes = {}) override;
    void SetAttribute(std::string key, std::string value) override;
    void AddReportHook(ReportHook hook) override;
    std::vector<Breadcrumb> Breadcrumbs() const override;

    // Creates <directory>/crashes and installs handlers for SIGSEGV, SIGABRT, SIGBUS,
    // SIGFPE and SIGILL (on an alternate stack, so a stack overflow is caught) and a
    // std::terminate handler. On such a crash exactly one report is written, then the
    // process dies of the signal with the default action (an uncaught exception: the
    // previous terminate handler runs, then SIGABRT). Only one client may be installed
    // at a time; false (logged) when another is, or the folder cannot be made.
    // Call on the main thread; other threads get an alternate stack from PrepareCurrentThread.
    bool Install(const std::filesystem::path& directory);
    // Restores the previous handlers. Not while a crash may be in progress.
    void Uninstall();
    // True between a successful Install and Uninstall.
    bool IsInstalled() const;
    // Writes a non-fatal report with reason (kind "manual") and the caller's backtrace;
    // returns its path, or an empty path (logged) when not installed or on a write error.
    std::filesystem::path WriteReport(std::string_view reason);

    // Gives the calling thread an alternate signal stack so its stack overflow can be
    // reported; kept until the thread ends. Idempotent; Install does it for its thread.
    static bool PrepareCurrentThread();

private:
    friend struct FatalEntry; // the signal and terminate handlers
    struct StoredCrumb;
    struct FatalInfo;
    struct Previous;
    // Writes the fatal report; async-signal-safe.
    void WriteFatalReport(const FatalInfo& info);
    void PublishAttributesLocked(std::vector<std::string>& errors);
    void RetireLocked(const StoredCrumb* old);
    void RetireLocked(const std::string* old);
    Attributes RunHooks(Attributes attributes, std::vector<std::string>* errors) const;

    CrashClientConfig config_;
    mutable std::mutex mutex_; // serialises writers and protects the maps below
    std::unique_ptr<std::atomic<const StoredCrumb*>[]> slots_;
    std::atomic<uint64_t> added_{0}; // breadcrumbs ever added; slot = index % maxBreadcrumbs
    Attributes attributes_;
    std::vector<ReportHook> hooks_;
    std::atomic<const std::string*> preparedAttributes_{nullptr}; // hooked attributes as JSON
    // Fatal reporters raise this before reading published buffers; while it is non-zero
    // writers leak replaced buffers instead of freeing what a handler may be reading.
    std::atomic<int> crashReaders_{0};
    std::atomic<long> utcOffsetSeconds_{0};

    // Installed state, prepared so the handler allocates nothing.
    std::filesystem::path crashDirectory_;
    int crashDirFd_ = -1;
    int backtracePipe_[2] = {-1, -1};
    std::unique_ptr<char[]> fatalBuffer_;   // output buffer of the fatal writer
    std::unique_ptr<char[]> backtraceText_; // backtrace lines read back from the pipe
    std::unique_ptr<Previous> previous_;    // handlers to restore on Uninstall
};

// The fake: thread-safe, records everything, installs nothing.
class RecordingCrashClient final : public ICrashClient {
public:
    void AddBreadcrumb(BreadcrumbLevel level, std::string message, Attributes attributes = {}) override;
    void SetAttribute(std::string key, std::string value) override;
    void AddReportHook(ReportHook hook) override;
    std::vector<Breadcrumb> Breadcrumbs() const override;
    // The attributes a report would carry now: those set, then every hook applied.
    Attributes ReportAttributes() const;
    // Forgets the breadcrumbs (attributes and hooks stay).
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Breadcrumb> breadcrumbs_;
    Attributes attributes_;
    std::vector<ReportHook> hooks_;
};

} // namespace sdk
