/*
 * Tests a crash client that keeps a bounded log of breadcrumbs and writes JSON reports into a
 * "crashes" folder, on request or when the process dies. The log, installation and manual reports
 * are tested in process. Fatal crashes run in a child process that installs the client, leaves
 * breadcrumbs and then faults. The parent checks how the child died and reads the report from the
 * scratch folder, since memory is not shared between the two. Breadcrumbs often repeat their
 * message in an attribute, so a half-written one shows up as a mismatch.
 */
#include <atomic>
#include <csignal>
#include <map>
#include <pthread.h>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sdk_test_util.h"
#include "services/sdk/crash_client.h"

using sdk::Attributes;
using sdk::BreadcrumbLevel;
using sdk::CrashClient;
using testing::HasSubstr;

namespace {

// A missing folder sets the error code and gives an empty list instead of throwing. Directory
// order is unspecified, so the paths are sorted; the names begin with date and time.
std::vector<std::filesystem::path> CrashFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "crashes", ec))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Parses the one report in dir; fails the test unless there is exactly one.
nlohmann::json OnlyReport(const std::filesystem::path& dir) {
    const auto files = CrashFiles(dir);
    EXPECT_EQ(files.size(), 1u);
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value.
    // The null returned here is what the callers' is_object() checks catch.
    if (files.size() != 1)
        return nullptr;
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(\d{8}-\d{6}-\d{3}\.json)")))
        << files[0];
    // With exceptions turned off, malformed text gives a discarded value, so the failure message
    // can show the whole file.
    auto report = nlohmann::json::parse(sdk_test::ReadText(files[0]), nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << sdk_test::ReadText(files[0]);
    return report;
}

// A missing key, a value of another type or a null report all give empty text, so a comparison
// fails with a message instead of throwing.
std::string Text(const nlohmann::json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Supplies one attribute through a hook and one directly, so a report holding both shows that the
// hooks ran and the stored attributes were kept.
void AddHookedAttributes(sdk::ICrashClient& client) {
    client.AddReportHook([](Attributes& a) { a["test_attributes"] = "999999"; });
    client.SetAttribute("build", "test");
}

} // namespace

// ---------------------------------------------------------------------------------
// The breadcrumb log, in process.

TEST(CrashClientBreadcrumbs, RingKeepsTheNewestInOrderWithLevelsAndAttributes) {
    // With room for three, adding a to e pushes out a and b and leaves c, d and e, oldest first.
    CrashClient client({.maxBreadcrumbs = 3});
    const char* messages[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
        client.AddBreadcrumb(i == 4 ? BreadcrumbLevel::Error : BreadcrumbLevel::Info, messages[i],
                             {{"i", std::to_string(i)}});
    }
    const auto crumbs = client.Breadcrumbs();
    ASSERT_EQ(crumbs.size(), 3u);
    EXPECT_EQ(crumbs[0].message, "c");
    EXPECT_EQ(crumbs[2].message, "e");
    EXPECT_EQ(crumbs[2].level, BreadcrumbLevel::Error);
    // Index 1 is "d", the fourth message added, so its attribute is 3.
    EXPECT_EQ(crumbs[1].attributes, (Attributes{{"i", "3"}}));
    // Equal times are allowed, as the adds may fall within one tick of the clock.
    EXPECT_LE(crumbs[0].time, crumbs[2].time);
}

TEST(CrashClientBreadcrumbs, ManyThreadsAddConcurrentlyAndNothingIsLostOrTorn) {
    constexpr int kThreads = 8;
    constexpr int kEach = 250;
    // There is room for all 8 * 250 = 2000 breadcrumbs, so none is pushed out and a lower count
    // means a lost one.
    CrashClient client({.maxBreadcrumbs = kThreads * kEach});
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&client, &go, t] {
            // The threads wait for the flag so that they start adding at about the same time, not
            // one after another as they are created.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                // The tag, such as "3:17", goes into both the message and the attribute. If the
                // parts of two breadcrumbs were mixed, they would no longer agree.
                const std::string tag = std::to_string(t) + ":" + std::to_string(i);
                client.AddBreadcrumb(BreadcrumbLevel::Info, "crumb " + tag + std::string(64, 'x'),
                                     {{"tag", tag}});
            }
        });
    }
    go = true;
    // Snapshots taken while writers run must stay consistent too.
    for (int k = 0; k < 20; ++k) {
        for (const auto& c : client.Breadcrumbs()) {
            ASSERT_EQ(c.message, "crumb " + c.attributes.at("tag") + std::string(64, 'x'));
        }
    }
    for (auto& t : threads)
        t.join();

    const auto crumbs = client.Breadcrumbs();
    ASSERT_EQ(crumbs.size(), static_cast<size_t>(kThreads * kEach));
    // Holds the next index expected from each thread, starting at 0. Threads may interleave
    // freely, but the breadcrumbs of one thread must keep their own order.
    std::map<int, int> nextPerThread;
    for (const auto& c : crumbs) {
        const std::string tag = c.attributes.at("tag");
        EXPECT_EQ(c.message, "crumb " + tag + std::string(64, 'x'));
        const int t = std::stoi(tag.substr(0, tag.find(':')));
        const int i = std::stoi(tag.substr(tag.find(':') + 1));
        EXPECT_EQ(i, nextPerThread[t]) << "thread " << t << " out of order";
        nextPerThread[t] = i + 1;
    }
    EXPECT_EQ(nextPerThread.size(), static_cast<size_t>(kThreads));
}

// ---------------------------------------------------------------------------------
// Install, manual reports and hooks, in process.

TEST(CrashClientInstall, PreparesFolderAndAltStackAndOnlyOneClientOwnsTheHandlers) {
    sdk_test::ScratchDir dir;
    // The handler in place before the client, compared with the one left at the end.
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    {
        CrashClient first;
        CrashClient second;
        // Without a folder there is nowhere to write, so the returned path has no file name.
        EXPECT_FALSE(first.WriteReport("not installed").has_filename());
        ASSERT_TRUE(first.Install(dir.Path()));
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "crashes"));
        EXPECT_TRUE(CrashFiles(dir.Path()).empty()); // nothing is written until a report
        stack_t alt{};
        // A null first argument only queries the calling thread's alternate stack. Without such a
        // stack a handler could not run after a stack overflow.
        ASSERT_EQ(sigaltstack(nullptr, &alt), 0);
        EXPECT_EQ(alt.ss_flags & SS_DISABLE, 0);
        EXPECT_GE(alt.ss_size, 64u * 1024u);

        EXPECT_TRUE(first.Install(dir.Path())); // idempotent for the owner
        // The signal handlers belong to the whole process, so a second client is refused until the
        // first one uninstalls.
        EXPECT_FALSE(second.Install(dir.Path()));
        EXPECT_FALSE(second.IsInstalled());
        first.Uninstall();
        EXPECT_FALSE(first.IsInstalled());
        EXPECT_TRUE(second.Install(dir.Path()));
    } // the destructor uninstalls
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    // This flag tells which form of handler is installed, so it has to be restored along with the
    // pointer.
    EXPECT_EQ(after.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
}

TEST(CrashClientInstall, FailsCleanlyWhenTheFolderCannotBeMade) {
    sdk_test::ScratchDir dir;
    std::ofstream(dir.Path() / "file") << "x"; // a file where the folder should go
    CrashClient client;
    // A folder cannot be created beneath a regular file, so this fails whatever the user's
    // permissions are.
    EXPECT_FALSE(client.Install(dir.Path() / "file"));
    EXPECT_FALSE(client.IsInstalled());
    CrashClient other;
    EXPECT_TRUE(other.Install(dir.Path())); // the failure left nothing claimed
}

TEST(CrashClientReport, ManualReportHoldsHookedAttributesBreadcrumbsAndBacktrace) {
    sdk_test::ScratchDir dir;
    CrashClient client;
    // Breadcrumbs are collected before installation too, and this one must appear in the report.
    client.AddBreadcrumb(BreadcrumbLevel::Info, "before install", {});
    ASSERT_TRUE(client.Install(dir.Path()));
    AddHookedAttributes(client);
    // A later value and a later hook: the hook sees attributes set after it was added,
    // and hooks run in order, so the last word is the second hook's.
    client.SetAttribute("scene", "Menu");
    client.AddReportHook([](Attributes& a) { a["scene"] += "+hooked"; });
    // A hook that throws must neither stop the report nor undo what the earlier hooks changed.
    client.AddReportHook([](Attributes&) { throw std::runtime_error("bad hook"); });
    client.AddBreadcrumb(BreadcrumbLevel::Warning, "Flow:: Level", {{"level", "3"}});

    const auto path = client.WriteReport("manual check");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const auto report = OnlyReport(dir.Path());
    EXPECT_EQ(Text(report, "kind"), "manual");
    EXPECT_EQ(Text(report, "reason"), "manual check");
    // A manual report has no signal behind it, so the key is absent.
    EXPECT_FALSE(report.contains("signal"));
    EXPECT_TRUE(
        std::regex_match(Text(report, "time"), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")));
    EXPECT_EQ(report["pid"], getpid());
    EXPECT_EQ(report["attributes"],
              (nlohmann::json{{"build", "test"}, {"scene", "Menu+hooked"}, {"test_attributes", "999999"}}));
    ASSERT_EQ(report["breadcrumbs"].size(), 2u);
    EXPECT_EQ(report["breadcrumbs"][0]["message"], "before install");
    // The time is copied from the report itself because it cannot be predicted. The other fields
    // are then compared exactly, and an unexpected extra key fails as well.
    EXPECT_EQ(report["breadcrumbs"][1], (nlohmann::json{{"time", report["breadcrumbs"][1]["time"]},
                                                        {"level", "warning"},
                                                        {"message", "Flow:: Level"},
                                                        {"attributes", {{"level", "3"}}}}));
    ASSERT_TRUE(report["backtrace"].is_array());
    EXPECT_GE(report["backtrace"].size(), 2u);

    // A second report in the same instant never replaces the first.
    const auto again = client.WriteReport("again");
    ASSERT_FALSE(again.empty());
    EXPECT_NE(again, path);
    EXPECT_EQ(CrashFiles(dir.Path()).size(), 2u);
}

TEST(CrashClientReport, HostileTextStaysValidJson) {
    sdk_test::ScratchDir dir;
    CrashClient client;
    ASSERT_TRUE(client.Install(dir.Path()));
    // Mixes characters that JSON must escape with bytes that are not UTF-8. \xff can never occur
    // in UTF-8, and \xc3 opens a two-byte sequence that "(" does not continue, so those two bytes
    // are replaced and the "(" stays. The final \xc3\xa9 is a valid pair and must survive.
    const std::string hostile =
        std::string("quote\" back\\ nl\n tab\t bell\x07 del\x7f bad\xff\xc3(") + "\xc3\xa9";
    client.SetAttribute("k\"ey", hostile);
    // The same text serves as message, attribute key and attribute value, so each of these places
    // has to escape it.
    client.AddBreadcrumb(BreadcrumbLevel::Info, hostile, {{hostile, hostile}});
    ASSERT_FALSE(client.WriteReport(hostile).empty());
    const auto report = OnlyReport(dir.Path());
    ASSERT_TRUE(report.is_object());
    // Valid text survives exactly; each byte that is not UTF-8 becomes U+FFFD.
    const std::string expected =
        std::string("quote\" back\\ nl\n tab\t bell\x07 del\x7f bad\xef\xbf\xbd\xef\xbf\xbd(") + "\xc3\xa9";
    EXPECT_EQ(Text(report, "reason"), expected);
    EXPECT_EQ(report["breadcrumbs"][0]["message"], report["reason"]);
    EXPECT_TRUE(report["attributes"].contains("k\"ey"));
}

TEST(RecordingCrashClient, RecordsBreadcrumbsAndAppliesHooksToReportAttributes) {
    sdk::RecordingCrashClient fake;
    AddHookedAttributes(fake);
    fake.AddBreadcrumb(BreadcrumbLevel::Info, "one", {{"k", "v"}});
    ASSERT_EQ(fake.Breadcrumbs().size(), 1u);
    EXPECT_EQ(fake.Breadcrumbs()[0].attributes.at("k"), "v");
    // Both the direct attribute and the hook's are present, although no report file is involved.
    EXPECT_EQ(fake.ReportAttributes(), (Attributes{{"build", "test"}, {"test_attributes", "999999"}}));
    fake.Clear();
    EXPECT_TRUE(fake.Breadcrumbs().empty());
}

// ---------------------------------------------------------------------------------
// Fatal crashes, each in a forked child; the parent reads what the child left.

namespace {

// The ways in which the child can be made to die. They cover real faults, raised signals, and
// exceptions that end in std::terminate.
enum class Crash {
    NullWrite,
    RaisedSegv,
    Abort,
    DivideByZero,
    Trap,
    RaisedBus,
    ThrowOnWorker,
    ThrowInNoexcept,
    WorkerStackOverflow
};

// Kept out of line so that the exception really has to travel through the noexcept caller's frame.
[[gnu::noinline]] void ThrowLogicError() {
    throw std::logic_error("boom in noexcept");
}
// An exception that reaches the edge of a noexcept function calls std::terminate, which ends in
// SIGABRT.
[[gnu::noinline]] void CallsThrowerNoexcept() noexcept {
    ThrowLogicError();
}

volatile bool gKeepRecursing = true; // never cleared; hides the endless recursion from the compiler

// Each level uses at least 1 KiB of stack, so a 512 KiB stack is gone within about 512 calls. The
// addition after the recursive call keeps it from becoming a loop, which would use no further
// stack.
[[gnu::noinline]] int Recurse(int depth) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    if (!gKeepRecursing)
        return 0;
    return Recurse(depth + 1) + pad[0];
}

void* OverflowOnThisThread(void*) {
    // An alternate signal stack belongs to one thread, so what Install set up on the main thread
    // does not serve this one. This has to run before the overflow, as afterwards there is no
    // stack left for a handler.
    CrashClient::PrepareCurrentThread();
    Recurse(0);
    return nullptr;
}

// The faults these tests provoke are undefined behaviour by design: the sanitizer build
// must let them reach the processor (and the crash client) instead of reporting them.
[[gnu::noinline, gnu::no_sanitize("undefined")]] void WriteThroughNull() {
    volatile int* volatile target = nullptr; // volatile both ways: the store cannot be dropped
    *target = 42;
}

// Integer division by zero raises SIGFPE on x86; some other processors simply return a result.
[[gnu::noinline, gnu::no_sanitize("undefined")]] int DivideBy(volatile int numerator, volatile int zero) {
    return numerator / zero;
}

// If a crash does not end the process, control returns to the caller, which exits with a code of
// its own.
void CrashNow(Crash how) {
    switch (how) {
    case Crash::NullWrite:
        WriteThroughNull();
        break;
    case Crash::RaisedSegv:
        raise(SIGSEGV);
        break;
    case Crash::Abort:
        // Needs no break, since abort does not return.
        std::abort();
    case Crash::DivideByZero: {
        volatile int result = DivideBy(7, 0); // volatile operands: the division is really done
        (void)result;
        break;
    }
    case Crash::Trap:
        // On x86 this is an illegal instruction, which is why the table below expects SIGILL.
        __builtin_trap();
    case Crash::RaisedBus:
        raise(SIGBUS);
        break;
    case Crash::ThrowOnWorker:
        // An exception that leaves a thread's function calls std::terminate, so the process dies
        // while the main thread is waiting in join.
        std::thread([] { throw std::runtime_error("boom on worker"); }).join();
        break;
    case Crash::ThrowInNoexcept:
        CallsThrowerNoexcept();
        break;
    case Crash::WorkerStackOverflow: {
        // A small fixed stack keeps the overflow quick whatever `ulimit -s` says.
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 512 * 1024);
        pthread_t thread;
        pthread_create(&thread, &attr, &OverflowOnThisThread, nullptr);
        // Waiting here gives the worker time to overflow; otherwise the main thread could go on
        // and exit first.
        pthread_join(thread, nullptr);
        break;
    }
    }
}

// Together these give 4 * 25 = 100 worker breadcrumbs, plus one from the main thread, so a full
// report holds 101.
constexpr int kWorkers = 4;
constexpr int kCrumbsPerWorker = 25;

// The death-test child: install, leave breadcrumbs from the main thread and from
// workers, crash. Returning (or exiting) instead of dying fails the death test.
void InstallAndCrash(const std::filesystem::path& dir, Crash how) {
    CrashClient client;
    AddHookedAttributes(client);
    // Code 3 stands for a failed install and code 4, below, for a crash that did not kill the
    // process. _exit leaves at once, without running destructors or exit handlers.
    if (!client.Install(dir))
        _exit(3);
    // Added before the workers exist, so it is certain to be the first breadcrumb in the report.
    client.AddBreadcrumb(BreadcrumbLevel::Info, "main before workers", {{"step", "1"}});
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t) {
        workers.emplace_back([&client, t] {
            for (int i = 0; i < kCrumbsPerWorker; ++i) {
                client.AddBreadcrumb(BreadcrumbLevel::Info,
                                     "worker " + std::to_string(t) + " crumb " + std::to_string(i),
                                     {{"thread", std::to_string(t)}, {"i", std::to_string(i)}});
            }
        });
    }
    // The workers are finished before the crash, so their breadcrumbs must all be in the report
    // and none may be excused as still being written.
    for (auto& w : workers)
        w.join();
    CrashNow(how);
    _exit(4);
}

struct FatalCase {
    const char* name;
    Crash how;
    int signo;
    // "exception" if the process died through an uncaught C++ exception, otherwise "signal". Both
    // exception cases still end in SIGABRT, so the signal number alone cannot tell them apart from
    // a plain abort.
    const char* kind;
    const char* reason; // a part of the expected reason
};

// GoogleTest runs suites whose names end in DeathTest before the others, which keeps threads
// started by other tests away from the forking.
class CrashClientDeathTest : public testing::TestWithParam<FatalCase> {};

} // namespace

TEST_P(CrashClientDeathTest, WritesExactlyOneCompleteReportThenDiesOfTheSignal) {
    const FatalCase& c = GetParam();
    sdk_test::ScratchDir dir;
    // The statement runs in a child process, and the parent goes on once it has died. Death by the
    // original signal shows that the client passed the signal on after reporting and did not
    // swallow it.
    EXPECT_EXIT(InstallAndCrash(dir.Path(), c.how), testing::KilledBySignal(c.signo), "");

    const auto report = OnlyReport(dir.Path());
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(Text(report, "kind"), c.kind);
    EXPECT_THAT(Text(report, "reason"), HasSubstr(c.reason));
    // Only the signal reports are checked for a number; exception reports are told apart by kind
    // and reason.
    if (std::string(c.kind) == "signal") {
        EXPECT_EQ(report["signo"], c.signo);
    }
    EXPECT_EQ(report["attributes"], (nlohmann::json{{"build", "test"}, {"test_attributes", "999999"}}));

    const auto& crumbs = report["breadcrumbs"];
    ASSERT_EQ(crumbs.size(), static_cast<size_t>(1 + kWorkers * kCrumbsPerWorker));
    EXPECT_EQ(crumbs[0]["message"], "main before workers");
    EXPECT_EQ(crumbs[0]["level"], "info");
    // The order among the workers is not fixed, so the messages are collected in a set. 100
    // distinct ones in 100 places mean that none is missing or repeated.
    std::set<std::string> seen;
    for (size_t k = 1; k < crumbs.size(); ++k) {
        const auto& a = crumbs[k]["attributes"];
        EXPECT_EQ(crumbs[k]["message"],
                  "worker " + a["thread"].get<std::string>() + " crumb " + a["i"].get<std::string>());
        seen.insert(crumbs[k]["message"].get<std::string>());
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kWorkers * kCrumbsPerWorker));

    ASSERT_TRUE(report["backtrace"].is_array());
    EXPECT_GE(report["backtrace"].size(), 2u);
    for (const auto& frame : report["backtrace"])
        EXPECT_FALSE(frame.get<std::string>().empty());
}

// For exceptions the expected reason names both the type and the what() text. The last argument
// names each case after its first field, so a failure shows which kind of crash it was.
INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashClientDeathTest,
    testing::Values(FatalCase{"NullWrite", Crash::NullWrite, SIGSEGV, "signal", "SIGSEGV"},
                    FatalCase{"RaisedSegv", Crash::RaisedSegv, SIGSEGV, "signal", "SIGSEGV"},
                    FatalCase{"Abort", Crash::Abort, SIGABRT, "signal", "SIGABRT"},
                    FatalCase{"DivideByZero", Crash::DivideByZero, SIGFPE, "signal", "SIGFPE"},
                    FatalCase{"Trap", Crash::Trap, SIGILL, "signal", "SIGILL"},
                    FatalCase{"RaisedBus", Crash::RaisedBus, SIGBUS, "signal", "SIGBUS"},
                    FatalCase{"ThrowOnWorker", Crash::ThrowOnWorker, SIGABRT, "exception",
                              "std::runtime_error: boom on worker"},
                    FatalCase{"ThrowInNoexcept", Crash::ThrowInNoexcept, SIGABRT, "exception",
                              "std::logic_error: boom in noexcept"},
                    FatalCase{"WorkerStackOverflow", Crash::WorkerStackOverflow, SIGSEGV, "signal",
                              "SIGSEGV"}),
    [](const testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

TEST(CrashClientFatal, NullWriteReportsTheFaultAddress) {
    sdk_test::ScratchDir dir;
    EXPECT_EXIT(InstallAndCrash(dir.Path(), Crash::NullWrite), testing::KilledBySignal(SIGSEGV), "");
    const auto report = OnlyReport(dir.Path());
    EXPECT_EQ(Text(report, "signal"), "SIGSEGV");
    // The store goes through a null pointer, so the faulting address is zero.
    EXPECT_EQ(Text(report, "address"), "0x0");
}

TEST(CrashClientFatal, ThreadsCrashingTogetherLeaveOneReport) {
    sdk_test::ScratchDir dir;
    auto child = [&] {
        CrashClient client;
        AddHookedAttributes(client);
        if (!client.Install(dir.Path()))
            _exit(3);
        client.AddBreadcrumb(BreadcrumbLevel::Info, "about to crash everywhere");
        // A starting line for five threads, four workers and the main one. Each adds one and spins
        // until the count is 5, so they fault as close together as possible.
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&ready] {
                ready.fetch_add(1);
                while (ready.load() < 5) {
                }
                WriteThroughNull();
            });
        }
        ready.fetch_add(1);
        while (ready.load() < 5) {
        }
        WriteThroughNull();
        _exit(4);
    };
    EXPECT_EXIT(child(), testing::KilledBySignal(SIGSEGV), "");
    // OnlyReport fails on a second file and on broken JSON, so it catches threads that each write
    // a report or write into the same one.
    const auto report = OnlyReport(dir.Path());
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["breadcrumbs"].size(), 1u);
    EXPECT_EQ(report["attributes"]["test_attributes"], "999999");
}

TEST(CrashClientFatal, CrashWhileOtherThreadsKeepAddingStillWritesWholeBreadcrumbs) {
    sdk_test::ScratchDir dir;
    // Small on purpose, so that the writers keep reusing slots while the report is being made.
    constexpr size_t kRing = 32;
    auto child = [&] {
        CrashClient client({.maxBreadcrumbs = kRing});
        AddHookedAttributes(client);
        if (!client.Install(dir.Path()))
            _exit(3);
        std::atomic<int> added{0};
        for (int t = 0; t < 4; ++t) {
            // Detached on purpose: they run on, replacing ring slots, while the main thread reports.
            std::thread([&client, &added, t] {
                for (int i = 0;; ++i) {
                    // The same text goes into message and attribute, so a slot caught halfway
                    // through being replaced would show two different texts.
                    const std::string echo =
                        std::to_string(t) + "/" + std::to_string(i) + std::string(100, '.');
                    client.AddBreadcrumb(BreadcrumbLevel::Info, echo, {{"echo", echo}});
                    added.fetch_add(1);
                }
            }).detach();
        }
        // After 2000 adds the 32 slots have been filled more than sixty times over, so the crash
        // comes while old breadcrumbs are being replaced.
        while (added.load() < 2000) {
        }
        // raise signals the calling thread, so the main thread handles it while the detached
        // writers are still running.
        raise(SIGSEGV);
        _exit(4);
    };
    EXPECT_EXIT(child(), testing::KilledBySignal(SIGSEGV), "");
    const auto report = OnlyReport(dir.Path());
    ASSERT_TRUE(report.is_object());
    const auto& crumbs = report["breadcrumbs"];
    // Only bounds are checked, since the writers are still busy and the number of whole
    // breadcrumbs at that moment is not fixed. Those that are reported must be intact.
    EXPECT_GE(crumbs.size(), 1u);
    EXPECT_LE(crumbs.size(), kRing);
    for (const auto& c : crumbs)
        EXPECT_EQ(c["message"], c["attributes"]["echo"]);
}
