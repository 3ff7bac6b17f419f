/*
 * Keeps a ring of breadcrumbs and a set of attributes, and writes them with a backtrace to a JSON
 * file when the process dies of a signal or std::terminate, or on request. Normal calls serialise
 * their data in advance and publish it through atomic pointers. The fatal handlers then find the
 * client through gInstalled, claim the single fatal report and let WriteFatalReport copy the ready
 * bytes without taking a lock. Reports need a successful Install first, which sets up a signal
 * stack for its own thread only. A recording variant keeps the same data in memory.
 */
#include "services/sdk/crash_client.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <typeinfo>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "services/sdk/detail/safe_writer.h"

namespace sdk {

namespace {

// The position of a signal here is also its index in Previous::actions, so saving and restoring
// must walk the list in the same order.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr size_t kOutputBufferBytes = 16 * 1024;
constexpr size_t kBacktraceTextBytes = 48 * 1024; // below the pipe's 64 KiB, so the write never blocks
constexpr int kMaxFrames = 64;
constexpr size_t kAltStackBytes = 128 * 1024;

// Process-wide: signal handlers are global, so one client at a time owns them.
std::mutex gInstallMutex;
// Atomic because the handlers read it without gInstallMutex: a handler that waited for a lock held
// by the crashed thread would never return.
std::atomic<CrashClient*> gInstalled{nullptr};
// The thread writing the fatal report (0: none yet). Set once, never cleared: the
// process is dying, and later faults must not write a second report.
std::atomic<pid_t> gReporter{0};
// Releases the threads waiting in ClaimReport once the reporter has finished, whether or not a
// file was written.
std::atomic<bool> gReportDone{false};

// The raw system call takes no lock and allocates nothing, so the signal handler may use it to
// tell its own thread from the reporter.
pid_t CurrentThreadId() {
#if defined(SYS_gettid)
    return static_cast<pid_t>(::syscall(SYS_gettid));
#else
    return ::getpid(); // single-threaded builds (the web) have one thread
#endif
}

// Returns string literals, so it can be called inside the signal handler.
const char* SignalName(int signo) {
    switch (signo) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

const char* SignalDescription(int signo) {
    switch (signo) {
    case SIGSEGV:
        return "segmentation fault";
    case SIGABRT:
        return "aborted";
    case SIGBUS:
        return "bus error";
    case SIGFPE:
        return "floating-point exception";
    case SIGILL:
        return "illegal instruction";
    default:
        return "fatal signal";
    }
}

// Appends text to a fixed buffer, truncating; async-signal-safe.
struct FixedText {
    char data[256] = {};
    size_t size = 0;
    void Add(std::string_view text) {
        for (char c : text) {
            // Stops at 255 characters and keeps the last byte for the terminator, since data is
            // also passed to openat as a C string.
            if (size + 1 < sizeof data)
                data[size++] = c;
        }
        data[size] = '\0';
    }
    // Digits come out lowest first and are then added in reverse: 42 is stored as '2', '4' and
    // appended as "42". The do loop makes 0 give "0", and 24 places are enough for the 20 digits
    // of a 64-bit value.
    void AddInt(unsigned long value) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0)
            Add(std::string_view(&digits[--n], 1));
    }
    std::string_view View() const { return {data, size}; }
};

// Restores the default action for signo and raises it on this thread: the process
// dies of the original signal, as it would have without a client.
[[noreturn]] void DieWithSignal(int signo) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signo, &dfl, nullptr);
    // The kernel blocks a signal while its handler runs, so without this unblocking the raise
    // would stay pending and the process would not die of it.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signo);
    // 128 + signo follows the shell's convention for death by signal, for example 139 for SIGSEGV
    // (11).
    _exit(128 + signo); // not reached: the default action ends the process
}

// True when this thread is the first to crash and must write the report. A later
// crash on another thread waits (bounded) for the report, since its own death would
// end the process mid-write; a fault on the reporting thread itself just dies.
bool ClaimReport() {
    const pid_t self = CurrentThreadId();
    pid_t expected = 0;
    // The exchange succeeds only while gReporter is 0, so exactly one thread gets true even when
    // several crash together. On failure, expected holds the id of the thread that won.
    if (gReporter.compare_exchange_strong(expected, self))
        return true;
    if (expected != self) {
        // 500 pauses of 10 ms bound the wait to about five seconds, so a reporter that hangs
        // cannot keep the process alive for good.
        for (int i = 0; i < 500 && !gReportDone.load(); ++i) {
            struct timespec pause {
                0, 10 * 1000 * 1000
            };
            nanosleep(&pause, nullptr);
        }
    }
    return false;
}

// Seconds east of UTC, for example 7200 at UTC+2. localtime_r is not async-signal-safe, so this
// runs in normal code and the handler uses the cached result.
long UtcOffsetAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local.tm_gmtoff;
}

// Rounds down rather than towards zero, so times before 1970 also fall in the right millisecond.
int64_t EpochMilliseconds(std::chrono::system_clock::time_point t) {
    return std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Creates the report file <stamp>[-n].json in dirFd, never replacing one; async-signal-safe.
// name receives the file name. Returns the descriptor, or -1.
int CreateReportFile(int dirFd, const detail::CivilTime& time, FixedText& name) {
    char stamp[24];
    detail::FormatFileStamp(time, stamp);
    // The first try uses the bare stamp and later ones add -1 to -999, so a second report with the
    // same stamp becomes <stamp>-1.json. O_EXCL makes the check and the creation one step, even
    // against another process.
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        name = FixedText{};
        name.Add(stamp);
        if (attempt > 0) {
            name.Add("-");
            name.AddInt(attempt);
        }
        name.Add(".json");
        const int fd = ::openat(dirFd, name.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a name already taken is worth another try; any other error, such as a full disk,
        // would repeat, so it is returned at once with errno intact.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The two views borrow their text, so its owner must live until the report is written.
struct ReportHeader {
    std::string_view kind;
    std::string_view reason;
    int signo = 0;           // 0: not a signal
    bool hasAddress = false; // a kernel-detected fault carries the faulting address
    uintptr_t address = 0;
    detail::CivilTime time;
};

// Writes the whole report; forEachCrumb(emit) calls emit(json) per breadcrumb, oldest
// first; backtrace holds one frame per line. Async-signal-safe if forEachCrumb is.
template <typename ForEachCrumb>
void WriteReportJson(detail::SafeWriter& w, const ReportHeader& h, std::string_view attributesJson,
                     ForEachCrumb&& forEachCrumb, std::string_view backtrace) {
    // The JSON is put together by hand because a JSON library would allocate, which the signal
    // handler must not do.
    w.Raw("{\n  \"kind\": ");
    w.String(h.kind);
    w.Raw(",\n  \"reason\": ");
    w.String(h.reason);
    // The signal keys appear only for real signals; exception and manual reports leave signo at 0
    // and so have none of them.
    if (h.signo != 0) {
        w.Raw(",\n  \"signal\": ");
        w.String(SignalName(h.signo));
        w.Raw(",\n  \"signo\": ");
        w.Int(h.signo);
        if (h.hasAddress) {
            w.Raw(",\n  \"address\": \"");
            w.Hex(h.address);
            w.Raw("\"");
        }
    }
    char stamp[24];
    detail::FormatReadableStamp(h.time, stamp);
    w.Raw(",\n  \"time\": ");
    w.String(stamp);
    w.Raw(",\n  \"pid\": ");
    w.Int(::getpid());
    w.Raw(",\n  \"attributes\": ");
    // This text goes in unescaped, so it must already be a valid JSON object; an empty view stands
    // for having none.
    w.Raw(attributesJson.empty() ? std::string_view("{}") : attributesJson);
    w.Raw(",\n  \"breadcrumbs\": [");
    bool first = true;
    // A template parameter takes the callback directly, so passing the crumbs needs no allocation.
    // Each json must be a complete value, as it is copied raw.
    forEachCrumb([&](std::string_view json) {
        w.Raw(first ? "\n    " : ",\n    ");
        w.Raw(json);
        first = false;
    });
    w.Raw("\n  ],\n  \"backtrace\": [");
    first = true;
    size_t start = 0;
    // Splits at newlines and skips empty lines. For "a\n\nb" the ranges are 0 to 1 (a), 2 to 2
    // (skipped) and 3 to 4 (b); start then becomes 5 and the loop ends. The last line needs no
    // newline.
    while (start < backtrace.size()) {
        size_t end = backtrace.find('\n', start);
        if (end == std::string_view::npos)
            end = backtrace.size();
        if (end > start) {
            w.Raw(first ? "\n    " : ",\n    ");
            w.String(backtrace.substr(start, end - start));
            first = false;
        }
        start = end + 1;
    }
    w.Raw("\n  ]\n}\n");
}

// Must run while the exception is still the current one, as in a terminate handler. The type name
// is read before the rethrow, because what() exists only on std::exception, while the type is
// known for other C++ exceptions too.
std::string DescribeCurrentException() {
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return "std::terminate called without an active exception";
    std::string type = "unknown type";
    if (const std::type_info* info = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
        // If demangling fails, the mangled name is used. The string copies the text, so the buffer
        // can be freed just after; free accepts the null pointer of a failed call.
        type = (status == 0 && demangled != nullptr) ? demangled : info->name();
        std::free(demangled);
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return "uncaught exception " + type + ": " + e.what();
    } catch (...) {
    }
    return "uncaught exception " + type;
}

// Each thread's alternate signal stack, kept for the thread's life.
struct ThreadAltStack {
    void* memory = nullptr;
    size_t size = 0;
    ~ThreadAltStack() {
        if (memory == nullptr)
            return;
        stack_t current{};
        // Turns the stack off before unmapping it, or the kernel could deliver a signal onto
        // unmapped memory. A different stack set since then belongs to someone else and is left
        // on.
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(memory, size);
    }
};
thread_local ThreadAltStack tAltStack;

} // namespace

// Not changed after it is published in a slot, which is what lets the handler read it without a
// lock.
struct CrashClient::StoredCrumb {
    Breadcrumb crumb;
    std::string json; // serialised once, so a fatal report only copies bytes
};

// What a handler passes to WriteFatalReport. The views must outlive that call, and info stays null
// when the cause is an exception.
struct CrashClient::FatalInfo {
    std::string_view kind;
    std::string_view reason;
    int signo = 0;
    const siginfo_t* info = nullptr;
};

// What was in force before Install, kept so that Uninstall can put it back and OnTerminate can
// call the earlier handler.
struct CrashClient::Previous {
    struct sigaction actions[kSignalCount] = {};
    std::terminate_handler terminate = nullptr;
};

// Entry points for the system, which hands them no client pointer; they look it up in gInstalled.
struct FatalEntry {
    static void OnSignal(int signo, siginfo_t* info, void* context);
    static void OnTerminate();
};

void FatalEntry::OnSignal(int signo, siginfo_t* info, void*) {
    if (ClaimReport()) {
        if (CrashClient* client = gInstalled.load()) {
            FixedText reason;
            reason.Add(SignalName(signo));
            reason.Add(" (");
            reason.Add(SignalDescription(signo));
            reason.Add(")");
            client->WriteFatalReport(
                {.kind = "signal", .reason = reason.View(), .signo = signo, .info = info});
        }
        // Set even when no client was found, so that other crashing threads do not sit out the
        // full wait.
        gReportDone.store(true);
    }
    DieWithSignal(signo);
}

void FatalEntry::OnTerminate() {
    CrashClient* client = gInstalled.load();
    std::terminate_handler previous = client != nullptr ? client->previous_->terminate : nullptr;
    if (ClaimReport()) {
        if (client != nullptr) {
            // Not a signal handler: the heap is usable, so the text may be built normally.
            const std::string reason = DescribeCurrentException();
            client->WriteFatalReport({.kind = "exception", .reason = reason});
        }
        gReportDone.store(true);
    }
    // The previous handler prints its diagnosis and aborts; with SIGABRT back to its
    // default, that abort ends the process without a second report.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGABRT, &dfl, nullptr);
    // Skips a previous handler that is this same function, which would call itself without end.
    if (previous != nullptr && previous != &FatalEntry::OnTerminate)
        previous();
    DieWithSignal(SIGABRT);
}

std::string_view BreadcrumbLevelName(BreadcrumbLevel level) {
    switch (level) {
    case BreadcrumbLevel::Debug:
        return "debug";
    case BreadcrumbLevel::Info:
        return "info";
    case BreadcrumbLevel::Warning:
        return "warning";
    case BreadcrumbLevel::Error:
        return "error";
    case BreadcrumbLevel::Fatal:
        return "fatal";
    }
    return "info";
}

CrashClient::CrashClient(CrashClientConfig config) : config_(config) {
    // At least one slot, because the ring index is taken modulo this number and zero would divide
    // by zero.
    config_.maxBreadcrumbs = std::max<size_t>(config_.maxBreadcrumbs, 1);
    slots_ = std::make_unique<std::atomic<const StoredCrumb*>[]>(config_.maxBreadcrumbs);
    for (size_t i = 0; i < config_.maxBreadcrumbs; ++i)
        slots_[i].store(nullptr);
    utcOffsetSeconds_.store(UtcOffsetAt(std::time(nullptr)));
    std::vector<std::string> errors;
    std::lock_guard lock(mutex_);
    // Publishes once right away, so a crash before the first SetAttribute already finds an
    // attribute buffer. Errors collected here are not logged.
    PublishAttributesLocked(errors);
}

// Uninstall comes first so that the handlers no longer find this client when its buffers are
// deleted.
CrashClient::~CrashClient() {
    Uninstall();
    for (size_t i = 0; i < config_.maxBreadcrumbs; ++i)
        delete slots_[i].exchange(nullptr);
    delete preparedAttributes_.exchange(nullptr);
}

// Frees a replaced buffer unless a fatal reporter may be reading it (then it leaks:
// the process is about to die anyway). Seq-cst on both sides: a reporter raises
// crashReaders_ before loading a pointer, a writer swaps the pointer before reading
// crashReaders_, so a reporter that could still see the old pointer is always counted.
void CrashClient::RetireLocked(const StoredCrumb* old) {
    if (old != nullptr && crashReaders_.load() == 0)
        delete old;
}

void CrashClient::RetireLocked(const std::string* old) {
    if (old != nullptr && crashReaders_.load() == 0)
        delete old;
}

// Everything costly, such as time conversion and serialising, happens before the lock is taken;
// under it there is only the swap of one pointer and the count.
void CrashClient::AddBreadcrumb(BreadcrumbLevel level, std::string message, Attributes attributes) {
    auto stored = std::make_unique<StoredCrumb>();
    stored->crumb.time = std::chrono::system_clock::now();
    stored->crumb.level = level;
    stored->crumb.message = std::move(message);
    stored->crumb.attributes = std::move(attributes);

    // Keep the cached offset current (daylight saving), since the handler cannot ask.
    const int64_t ms = EpochMilliseconds(stored->crumb.time);
    // Divides rounding down for negative times too: -1 ms gives (-1 - 999) / 1000 = -1 second,
    // where plain division would give 0.
    const long offset = UtcOffsetAt(static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000));
    utcOffsetSeconds_.store(offset, std::memory_order_relaxed);
    char stamp[24];
    detail::FormatReadableStamp(detail::ToCivil(ms, offset), stamp);

    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["time"] = stamp;
    json["level"] = BreadcrumbLevelName(level);
    json["message"] = stored->crumb.message;
    json["attributes"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : stored->crumb.attributes)
        json["attributes"][key] = value;
    // Invalid UTF-8 is replaced instead of making dump throw, so a message with broken bytes still
    // yields a breadcrumb. The -1 keeps the text on one line.
    stored->json = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    std::lock_guard lock(mutex_);
    // added_ counts all crumbs ever added and is never wrapped; only the slot index is. With 3
    // slots and 4 crumbs added, the next goes to slot 4 % 3 = 1, replacing crumb 1.
    const uint64_t index = added_.load();
    const StoredCrumb* old = slots_[index % config_.maxBreadcrumbs].exchange(stored.release());
    // Raised only after the slot is filled, so a handler interrupting between the two lines never
    // counts a crumb that is not stored yet.
    added_.store(index + 1);
    RetireLocked(old);
}

std::vector<Breadcrumb> CrashClient::Breadcrumbs() const {
    std::lock_guard lock(mutex_);
    const uint64_t added = added_.load();
    // Number of the oldest crumb still held: with 3 slots and 5 added it is 2, so crumbs 2, 3 and
    // 4 are copied, oldest first.
    const uint64_t first = added > config_.maxBreadcrumbs ? added - config_.maxBreadcrumbs : 0;
    std::vector<Breadcrumb> out;
    out.reserve(static_cast<size_t>(added - first));
    for (uint64_t i = first; i < added; ++i) {
        if (const StoredCrumb* c = slots_[i % config_.maxBreadcrumbs].load())
            out.push_back(c->crumb);
    }
    return out;
}

// Works on a copy, so hooks change what is reported but not attributes_. They run in the order
// added and see each other's edits; if one throws, its edits so far stay and the next still runs.
// Callers hold mutex_.
Attributes CrashClient::RunHooks(Attributes attributes, std::vector<std::string>* errors) const {
    for (const ReportHook& hook : hooks_) {
        try {
            hook(attributes);
        } catch (const std::exception& e) {
            if (errors)
                errors->push_back(std::string("CrashClient:: report hook threw: ") + e.what());
        } catch (...) {
            if (errors)
                errors->push_back("CrashClient:: report hook threw");
        }
    }
    return attributes;
}

// Runs the hooks now, because they cannot be run in a signal handler. A fatal report therefore
// shows their results as of the last SetAttribute or AddReportHook, not as of the crash.
void CrashClient::PublishAttributesLocked(std::vector<std::string>& errors) {
    const nlohmann::json json = RunHooks(attributes_, &errors);
    auto text =
        std::make_unique<std::string>(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    RetireLocked(preparedAttributes_.exchange(text.release()));
}

// Logged only after the client's lock is released: a log hook may add a breadcrumb.
static void LogErrors(const std::vector<std::string>& errors) {
    for (const std::string& e : errors)
        eng::Debug::LogError(e);
}

void CrashClient::SetAttribute(std::string key, std::string value) {
    std::vector<std::string> errors;
    {
        std::lock_guard lock(mutex_);
        attributes_[std::move(key)] = std::move(value);
        PublishAttributesLocked(errors);
    }
    LogErrors(errors);
}

// An empty hook is dropped here because RunHooks calls each one without checking it. Adding a hook
// also publishes again, so its values are ready for a crash straight away.
void CrashClient::AddReportHook(ReportHook hook) {
    if (!hook)
        return;
    std::vector<std::string> errors;
    {
        std::lock_guard lock(mutex_);
        hooks_.push_back(std::move(hook));
        PublishAttributesLocked(errors);
    }
    LogErrors(errors);
}

// Signal stacks belong to a thread, so each thread must call this for itself. Without one, a stack
// overflow leaves no room for the handler to run and no report is written. Calling it again on the
// same thread does nothing.
bool CrashClient::PrepareCurrentThread() {
    if (tAltStack.memory != nullptr)
        return true;
    size_t size = kAltStackBytes;
#ifdef _SC_SIGSTKSZ
    // Asks the running system, since the space a signal frame needs depends on the processor's
    // register state; the larger of this and 128 KiB is used.
    const long minimum = sysconf(_SC_SIGSTKSZ);
    if (minimum > 0)
        size = std::max(size, static_cast<size_t>(minimum));
#endif
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
        current.ss_size >= size) {
        return true; // someone already gave this thread a large enough one
    }
    void* memory =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, size);
        return false;
    }
    // Recorded only once the kernel has accepted the stack, so the destructor at thread exit never
    // unmaps memory that was already released above.
    tAltStack.memory = memory;
    tAltStack.size = size;
    return true;
}

bool CrashClient::IsInstalled() const {
    return gInstalled.load() == this;
}

// Returns true when this client is already installed, without looking at directory again.
// Everything the handlers need is set up before they are registered, as a signal may arrive right
// after the first sigaction.
bool CrashClient::Install(const std::filesystem::path& directory) {
    std::unique_lock installLock(gInstallMutex);
    if (CrashClient* current = gInstalled.load()) {
        // Unlocked before logging, so that a log hook which calls Install or WriteReport does not
        // meet its own lock.
        installLock.unlock();
        if (current == this)
            return true;
        eng::Debug::LogError("CrashClient:: another crash client is already installed");
        return false;
    }
    std::error_code ec;
    const std::filesystem::path crashes = directory / "crashes";
    std::filesystem::create_directories(crashes, ec);
    // The open decides, not create_directories. Holding the folder's descriptor lets the handler
    // create files with openat, with no path to build.
    const int dirFd = ::open(crashes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        const std::string why = ec ? ec.message() : std::strerror(errno);
        installLock.unlock();
        eng::Debug::LogError("CrashClient:: cannot use " + crashes.string() + ": " + why);
        return false;
    }
    // A failed pipe does not stop the installation; fatal reports are then written with an empty
    // backtrace.
    if (::pipe2(backtracePipe_, O_NONBLOCK | O_CLOEXEC) != 0)
        backtracePipe_[0] = backtracePipe_[1] = -1;
    crashDirFd_ = dirFd;
    crashDirectory_ = crashes;
    // Allocated now because the handler may not use the heap, and both are too large to put on the
    // signal stack lightly.
    fatalBuffer_ = std::make_unique<char[]>(kOutputBufferBytes);
    backtraceText_ = std::make_unique<char[]>(kBacktraceTextBytes);
    // The first backtrace() loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);
    PrepareCurrentThread();
    utcOffsetSeconds_.store(UtcOffsetAt(std::time(nullptr)));

    previous_ = std::make_unique<Previous>();
    // Set before the handlers are registered, and previous_ before that, so a handler that runs at
    // once finds both.
    gInstalled.store(this);
    struct sigaction action {};
    action.sa_sigaction = &FatalEntry::OnSignal;
    // SA_ONSTACK uses the stack from PrepareCurrentThread; SA_SIGINFO supplies the siginfo_t from
    // which the faulting address is read.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second fault while reporting is blocked, so the kernel ends the process at once.
    sigemptyset(&action.sa_mask);
    for (int s : kFatalSignals)
        sigaddset(&action.sa_mask, s);
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &action, &previous_->actions[i]);
    previous_->terminate = std::set_terminate(&FatalEntry::OnTerminate);
    return true;
}

// Does nothing unless this client is the installed one, so the destructor can call it at any time.
void CrashClient::Uninstall() {
    std::lock_guard installLock(gInstallMutex);
    if (gInstalled.load() != this)
        return;
    // Give back only what is still ours: someone may have chained a handler after us.
    for (size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        sigaction(kFatalSignals[i], nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &FatalEntry::OnSignal) {
            sigaction(kFatalSignals[i], &previous_->actions[i], nullptr);
        }
    }
    if (std::get_terminate() == &FatalEntry::OnTerminate)
        std::set_terminate(previous_->terminate);
    // A handler chained after ours may still call OnSignal; with no client found it writes nothing
    // and ends the process with the signal.
    gInstalled.store(nullptr);
    ::close(crashDirFd_);
    crashDirFd_ = -1;
    for (int& fd : backtracePipe_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Runs in a signal handler or in the terminate handler, so it takes no lock and uses only buffers
// made by Install. If the file cannot be created it returns quietly, and the caller still ends the
// process.
void CrashClient::WriteFatalReport(const FatalInfo& fatal) {
    crashReaders_.fetch_add(1); // from here on, no published buffer is freed
    if (crashDirFd_ < 0)
        return;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds and nanoseconds combined: 5 s and 250000000 ns give 5250 ms.
    const int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    ReportHeader header{.kind = fatal.kind, .reason = fatal.reason, .signo = fatal.signo};
    header.time = detail::ToCivil(ms, utcOffsetSeconds_.load());
    // si_code > 0: the kernel detected the fault, and si_addr is the faulting address.
    if (fatal.info != nullptr && fatal.info->si_code > 0 && fatal.signo != SIGABRT) {
        header.hasAddress = true;
        header.address = reinterpret_cast<uintptr_t>(fatal.info->si_addr);
    }
    FixedText name;
    const int fd = CreateReportFile(crashDirFd_, header.time, name);
    if (fd < 0)
        return;

    // Frames through the pipe: backtrace_symbols_fd does not allocate, and reading the
    // text back lets it be escaped into JSON.
    void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, kMaxFrames);
    size_t textSize = 0;
    if (backtracePipe_[1] >= 0) {
        backtrace_symbols_fd(frames, frameCount, backtracePipe_[1]);
        // Reads until the pipe is empty or the buffer full. The pipe is non-blocking, so an empty
        // one fails with EAGAIN and ends the loop instead of hanging, although its write end is
        // still open.
        while (textSize < kBacktraceTextBytes) {
            const ssize_t n =
                ::read(backtracePipe_[0], backtraceText_.get() + textSize, kBacktraceTextBytes - textSize);
            if (n > 0) {
                textSize += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
    }

    // Loaded after crashReaders_ was raised, which is what keeps this buffer and the crumbs below
    // from being freed during the write.
    const std::string* attributes = preparedAttributes_.load();
    const uint64_t added = added_.load();
    const size_t capacity = config_.maxBreadcrumbs;
    const uint64_t first = added > capacity ? added - capacity : 0;
    auto forEachCrumb = [&](auto&& emit) {
        for (uint64_t i = first; i < added; ++i) {
            if (const StoredCrumb* c = slots_[i % capacity].load())
                emit(c->json);
        }
    };
    detail::SafeWriter writer(fd, fatalBuffer_.get(), kOutputBufferBytes);
    WriteReportJson(writer, header,
                    attributes != nullptr ? std::string_view(*attributes) : std::string_view(), forEachCrumb,
                    std::string_view(backtraceText_.get(), textSize));
    writer.Flush();
    ::close(fd);
}

// Reports without ending the process. Returns the path of a complete report, or an empty path if
// the client is not installed or the file could not be written; the reason is logged.
std::filesystem::path CrashClient::WriteReport(std::string_view reason) {
    std::vector<std::string> errors;
    std::filesystem::path written;
    {
        std::lock_guard installLock(gInstallMutex); // keeps Uninstall from closing the folder under us
        if (gInstalled.load() != this) {
            errors.push_back("CrashClient:: WriteReport needs an installed client");
        } else {
            void* frames[kMaxFrames];
            const int frameCount = backtrace(frames, kMaxFrames);
            std::string backtraceText;
            // The array and its strings are one allocation, so a single free releases them all.
            // Using the heap is fine here, unlike in WriteFatalReport; if the call fails, the
            // backtrace is empty.
            if (char** symbols = backtrace_symbols(frames, frameCount)) {
                for (int i = 0; i < frameCount; ++i)
                    backtraceText.append(symbols[i]).push_back('\n');
                std::free(symbols);
            }
            const auto now = std::chrono::system_clock::now();
            const int64_t ms = EpochMilliseconds(now);
            ReportHeader header{.kind = "manual", .reason = reason};
            header.time = detail::ToCivil(ms, utcOffsetSeconds_.load());

            // Taken after gInstallMutex; any code needing both must keep this order, or two
            // threads could block each other.
            std::lock_guard lock(mutex_); // keeps the breadcrumbs from being freed while written
            // Runs the hooks afresh instead of using preparedAttributes_, so a manual report has
            // their current values.
            const std::string attributes =
                nlohmann::json(RunHooks(attributes_, &errors))
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            FixedText name;
            const int fd = CreateReportFile(crashDirFd_, header.time, name);
            if (fd < 0) {
                errors.push_back("CrashClient:: cannot create a report in " + crashDirectory_.string() +
                                 ": " + std::strerror(errno));
            } else {
                const uint64_t added = added_.load();
                const size_t capacity = config_.maxBreadcrumbs;
                const uint64_t first = added > capacity ? added - capacity : 0;
                auto forEachCrumb = [&](auto&& emit) {
                    for (uint64_t i = first; i < added; ++i) {
                        if (const StoredCrumb* c = slots_[i % capacity].load())
                            emit(c->json);
                    }
                };
                // A buffer of its own, because a crash on another thread may be using fatalBuffer_
                // at the same moment.
                std::vector<char> buffer(kOutputBufferBytes);
                detail::SafeWriter writer(fd, buffer.data(), buffer.size());
                WriteReportJson(writer, header, attributes, forEachCrumb, backtraceText);
                const bool ok = writer.Flush();
                ::close(fd);
                // A file that was not fully written is removed, so a returned path never names
                // half a report.
                if (ok) {
                    written = crashDirectory_ / std::string(name.View());
                } else {
                    ::unlinkat(crashDirFd_, name.data, 0);
                    errors.push_back("CrashClient:: writing a report failed: " +
                                     std::string(std::strerror(errno)));
                }
            }
        }
    }
    LogErrors(errors);
    return written;
}

// Keeps every crumb until Clear; unlike the real client there is no limit and nothing is
// serialised.
void RecordingCrashClient::AddBreadcrumb(BreadcrumbLevel level, std::string message, Attributes attributes) {
    std::lock_guard lock(mutex_);
    breadcrumbs_.push_back(
        {std::chrono::system_clock::now(), level, std::move(message), std::move(attributes)});
}

void RecordingCrashClient::SetAttribute(std::string key, std::string value) {
    std::lock_guard lock(mutex_);
    attributes_[std::move(key)] = std::move(value);
}

void RecordingCrashClient::AddReportHook(ReportHook hook) {
    std::lock_guard lock(mutex_);
    if (hook)
        hooks_.push_back(std::move(hook));
}

std::vector<Breadcrumb> RecordingCrashClient::Breadcrumbs() const {
    std::lock_guard lock(mutex_);
    return breadcrumbs_;
}

// Runs the hooks on a copy at each call, so attributes_ keeps only what SetAttribute stored. An
// exception from a hook is not caught here and reaches the caller.
Attributes RecordingCrashClient::ReportAttributes() const {
    std::lock_guard lock(mutex_);
    Attributes attributes = attributes_;
    for (const ReportHook& hook : hooks_)
        hook(attributes);
    return attributes;
}

// Forgets the breadcrumbs only; attributes and hooks stay.
void RecordingCrashClient::Clear() {
    std::lock_guard lock(mutex_);
    breadcrumbs_.clear();
}

} // namespace sdk
