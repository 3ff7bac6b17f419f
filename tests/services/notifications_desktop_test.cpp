// DesktopNotifications: delivery to a notification service on a private session bus,
// tray removal (also across runs, never on a restarted service), the kept schedule, and
// graceful behaviour without a bus or with a bus that never answers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/debug.h"
#include "sdk_test_util.h"
#include "services/notifications/desktop_notifications.h"

#if __has_include(<dbus/dbus.h>)
#include <dbus/dbus.h>
// Set only where the libdbus headers are found. The tests that need a real bus are compiled under
// it; the others run everywhere.
#define HAVE_TEST_DBUS 1
#endif

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so the daemon
// inherits our environment.
extern char** environ;

using namespace Tessary::Notifications;
using Clock = std::chrono::steady_clock;

namespace {

Notification Reminder(const std::string& title, double inSeconds,
                      std::optional<std::string> small = "icon_small",
                      std::optional<std::string> large = "icon_large") {
    Notification n;
    n.Title = title;
    n.Text = title + " text";
    n.FireTime = eng::DateTime::FromEpochSeconds(eng::Clock::NowEpochSeconds() + inSeconds);
    n.AutoCancel = true;
    n.SmallIcon = std::move(small);
    n.LargeIcon = std::move(large);
    return n;
}

// Polls every 10 ms until the condition holds or time runs out. The last check after the loop
// catches a condition that came true during the final sleep, and makes a zero timeout still look
// once.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Messages the package logs (from its own thread too).
class LogCapture {
public:
    LogCapture() {
        // The hook can run on the notification worker's thread while the test reads, hence the
        // lock here and in Has.
        id_ = eng::Debug::AddThreadedHook([this](const std::string& m, const std::string&, eng::LogType) {
            std::lock_guard lock(mu_);
            lines_.push_back(m);
        });
    }
    // The hook holds a pointer to this object, so it is removed while the mutex and the lines
    // still exist.
    ~LogCapture() { eng::Debug::RemoveHook(id_); }
    bool Has(const std::string& needle) const {
        std::lock_guard lock(mu_);
        for (const auto& l : lines_)
            if (l.find(needle) != std::string::npos)
                return true;
        return false;
    }

private:
    int id_ = 0;
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
};

// A socket that accepts connections and never says a word: a bus that hangs.
class SilentSocket {
public:
    // Nothing ever calls accept. The kernel completes connections from the listen backlog, so a
    // client connects without trouble and then waits for an answer that never comes.
    explicit SilentSocket(const std::filesystem::path& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd_, 8) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
    }
    ~SilentSocket() {
        ::close(fd_);
        // Closing a Unix socket does not delete its file, so that is done separately.
        std::filesystem::remove(path_);
    }
    std::string Address() const { return "unix:path=" + path_.string(); }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

TEST(SanitizeUtf8, KeepsValidTextAndReplacesEveryBadSequence) {
    struct Case {
        std::string in, out;
    };
    // Each offending byte gets its own replacement, not each sequence. The cut character has two
    // bytes left and yields two, the surrogate yields three, and the value beyond the range yields
    // four.
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"Come back!", "Come back!"},
        {"Crème glacée \xE2\x9D\x84", "Crème glacée \xE2\x9D\x84"},
        {"\xF0\x9F\x8D\xA6 sweet", "\xF0\x9F\x8D\xA6 sweet"},
        {"bad \xFF byte", "bad " + r + " byte"},
        {"cut \xE2\x9D", "cut " + r + r},
        {"overlong \xC0\xAF", "overlong " + r + r},
        {"surrogate \xED\xA0\x80", "surrogate " + r + r + r},
        {"beyond \xF4\x90\x80\x80", "beyond " + r + r + r + r},
        {std::string("nul\0inside", 10), "nul" + r + "inside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
}

TEST(DesktopNotificationsAddress, NeverAutolaunchesAndFindsNoBusWithoutOne) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The value is copied because the pointer from getenv may no longer be valid once the
    // environment is changed below.
    const std::string keep = saved ? saved : "";
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string keepRuntime = savedRuntime ? savedRuntime : "";

    setenv("DBUS_SESSION_BUS_ADDRESS", "autolaunch:", 1);
    // Also takes away the runtime folder, so the test does not pick up the session bus of the
    // machine it runs on.
    unsetenv("XDG_RUNTIME_DIR");
    {
        DesktopNotifications n({});
        EXPECT_EQ(n.BusAddress(), "");
    }
    // Second case: no address at all, instead of one that asks for autolaunch.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        DesktopNotifications n({});
        EXPECT_EQ(n.BusAddress(), "");
    }
    // Both variables are unset at this point, so only one that existed before needs restoring.
    if (saved)
        setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    if (savedRuntime)
        setenv("XDG_RUNTIME_DIR", keepRuntime.c_str(), 1);
}

TEST(DesktopNotificationsDegraded, WithoutABusDueNotificationsAreDroppedQuietly) {
    sdk_test::ScratchDir dir;
    LogCapture log;
    const auto start = Clock::now();
    {
        // No socket exists at this path, so connecting fails at once instead of hanging.
        DesktopNotifications n(
            {.directory = dir.Path(), .busAddress = "unix:path=" + (dir.Path() / "none").string()});
        // The id is handed out when the notification is scheduled, so a missing bus does not show
        // in the return value.
        EXPECT_EQ(n.SendNotification(Reminder("Soon", 0.05), "notifications"), 1);
        // Sleeps past the 50 ms due time, so that WaitIdle is asked about a delivery that is
        // already due.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(n.WaitIdle(std::chrono::seconds(2)));
        EXPECT_TRUE(n.Scheduled().empty());
        EXPECT_TRUE(n.Displayed().empty());
        // Cancelling with nothing shown and no bus must return promptly as well. These calls and
        // the destructor all count towards the 2 second limit below.
        n.CancelAllDisplayedNotifications();
        n.CancelAllScheduledNotifications();
    }
    EXPECT_LT(Seconds(start), 2.0);
    EXPECT_TRUE(log.Has("desktop notifications unavailable"));
}

TEST(DesktopNotificationsDegraded, ABusThatNeverAnswersCostsAtMostTheCallTimeout) {
    sdk_test::ScratchDir dir;
    SilentSocket silent(dir.Path() / "silent");
    // The 200 ms call timeout is the yardstick for the limits in this test: sending must stay far
    // below it, while idling and closing may include it.
    const DesktopNotificationsDesc desc{
        .directory = dir.Path(), .busAddress = silent.Address(), .callTimeoutMs = 200};
    {
        DesktopNotifications n(desc);
        const auto sent = Clock::now();
        n.SendNotification(Reminder("Soon", 0.0), "notifications");
        // A send that waited on the bus would take about the 200 ms timeout and fail this check,
        // so delivery has to happen on the worker thread.
        EXPECT_LT(Seconds(sent), 0.05) << "sending waited for the bus";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(n.WaitIdle(std::chrono::seconds(3)));
        EXPECT_LT(Seconds(sent), 1.0);
        EXPECT_TRUE(n.Displayed().empty());
    }
    // Destroyed while its thread waits on the silent bus: bounded by one call timeout.
    auto n = std::make_unique<DesktopNotifications>(desc);
    n->SendNotification(Reminder("Soon", 0.0), "notifications");
    // Gives the worker time to start its 200 ms wait on the bus, so that the reset below arrives
    // in the middle of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto closing = Clock::now();
    n.reset();
    EXPECT_LT(Seconds(closing), 1.0);
}

TEST(DesktopNotificationsSchedule, IsKeptAcrossRunsWithIdsThatKeepCounting) {
    sdk_test::ScratchDir dir;
    // Nothing falls due in this test, so the schedule has to work with no reachable bus. Each
    // block is one run of the game: the destructor ends it, and the next object has only the
    // folder to learn from.
    const DesktopNotificationsDesc desc{.directory = dir.Path(), .busAddress = "unix:path=/nonexistent/bus"};
    {
        DesktopNotifications n(desc);
        // Sent in the opposite order to the due times, so the check for soonest first cannot pass
        // by accident.
        EXPECT_EQ(n.SendNotification(Reminder("Tomorrow", 86400.0), "notifications"), 1);
        EXPECT_EQ(
            n.SendNotification(Reminder("In an hour", 3600.0, std::nullopt, std::nullopt), "notifications"),
            2);
    }
    {
        DesktopNotifications n(desc);
        const auto s = n.Scheduled();
        // Guards the indexing below, which would read past the end if an entry had been lost.
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].title, "In an hour") << "soonest first";
        EXPECT_FALSE(s[0].smallIcon.has_value());
        EXPECT_EQ(s[1].title, "Tomorrow");
        EXPECT_EQ(s[1].largeIcon, std::optional<std::string>("icon_large"));
        EXPECT_TRUE(s[1].autoCancel);
        // Ids 1 and 2 were used in the first run, so 3 shows that the counter was stored and not
        // started again.
        EXPECT_EQ(n.SendNotification(Reminder("Next week", 7 * 86400.0), "notifications"), 3);
        n.CancelAllScheduledNotifications();
    }
    // A third run proves that the cancellation reached the file too, not just the memory of the
    // second run.
    DesktopNotifications n(desc);
    EXPECT_TRUE(n.Scheduled().empty());
}

TEST(DesktopNotificationsSchedule, NotificationsThatFellDueWhileClosedAreDropped) {
    sdk_test::ScratchDir dir;
    // Due times in the file are seconds since the Unix epoch, so now - 60 was missed a minute ago
    // and now + 3600 is an hour ahead.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The entries leave out the text and the icons, so this also shows that the loader accepts
    // them without those fields.
    nlohmann::json file = {
        {"version", 1},
        {"nextId", 3},
        {"scheduled",
         {{{"id", 1}, {"channel", "notifications"}, {"title", "Missed"}, {"due", now - 60.0}},
          {{"id", 2}, {"channel", "notifications"}, {"title", "Coming"}, {"due", now + 3600.0}}}},
        {"displayed", nlohmann::json::array()}};
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the constructor below reads it.
    std::ofstream(dir.Path() / DesktopNotifications::kScheduleFileName) << file.dump();
    DesktopNotifications n({.directory = dir.Path(), .busAddress = "unix:path=/nonexistent/bus"});
    const auto s = n.Scheduled();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].title, "Coming");
}

// A file that is not a schedule (bad JSON, or a field of the wrong type) is moved aside
// untouched and the schedule starts empty; nothing is thrown.
TEST(DesktopNotificationsSchedule, AFileThatDoesNotMatchIsSetAsideAndTheScheduleStartsEmpty) {
    // The first two are not a JSON object at all; the others have one field of the wrong type or
    // out of range. Where a due time of 4e9 appears it lies decades ahead, so the entry cannot
    // vanish merely for being overdue.
    const char* files[] = {
        "{not json",
        "[1, 2]",
        R"({"nextId":"x"})",
        R"({"nextId":1e30})",
        R"({"scheduled":[{"id":"7","title":"Later","due":4e9}]})",
        R"({"scheduled":[{"id":7,"title":12,"due":4e9}]})",
        R"({"scheduled":[{"id":7,"due":"soon"}]})",
        R"({"scheduled":{"id":7}})",
        R"({"displayed":[{"id":-3}]})",
        R"({"displayed":[{"id":3,"issuer":false}]})",
    };
    for (const char* text : files) {
        // A new folder for each case, so that the count of files set aside starts from zero.
        sdk_test::ScratchDir dir;
        const auto file = dir.Path() / DesktopNotifications::kScheduleFileName;
        std::ofstream(file) << text;
        // Created before the notifications object, because the message may be logged while the
        // file is loaded in its constructor.
        LogCapture log;
        DesktopNotifications n({.directory = dir.Path(), .busAddress = "unix:path=/nonexistent/bus"});
        EXPECT_TRUE(n.Scheduled().empty()) << text;
        // The counter starts again at 1, even for files that mention id 7: nothing is salvaged
        // from a file that does not match.
        EXPECT_EQ(n.SendNotification(Reminder("Fresh", 600.0), "notifications"), 1) << text;
        EXPECT_TRUE(log.Has("moved it aside")) << text;
        int aside = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = e.path().filename().string();
            // Searching backwards from position 0 can only match at the start, so this tests for
            // the prefix and accepts any ending.
            if (name.rfind(std::string(DesktopNotifications::kScheduleFileName) + ".corrupt-", 0) == 0) {
                ++aside;
                // The text must be identical, which means that the file was moved and not
                // rewritten.
                EXPECT_EQ(sdk_test::ReadText(e.path()), text);
            }
        }
        EXPECT_EQ(aside, 1) << text;
    }
}

TEST(DesktopNotificationsSchedule, AStoredIdAtTheLimitDoesNotWrapTheNextOne) {
    sdk_test::ScratchDir dir;
    // 2147483647 is the largest signed 32-bit value, so counting on from it would overflow. The
    // test asks only for a positive id and that the stored entry survives; it does not fix which
    // id comes next.
    std::ofstream(dir.Path() / DesktopNotifications::kScheduleFileName)
        << R"({"nextId":2147483647,"scheduled":[{"id":2147483647,"title":"Later","due":4e12}]})";
    DesktopNotifications n({.directory = dir.Path(), .busAddress = "unix:path=/nonexistent/bus"});
    ASSERT_EQ(n.Scheduled().size(), 1u);
    EXPECT_GT(n.SendNotification(Reminder("Fresh", 600.0), "notifications"), 0);
}

// A due time far past what the clock can hold must leave the worker asleep, not spinning
// (a spin also starved the destructor: the case above hung now and then).
TEST(DesktopNotificationsSchedule, AFarFutureDueTimeLeavesTheWorkerIdle) {
    sdk_test::ScratchDir dir;
    std::ofstream(dir.Path() / DesktopNotifications::kScheduleFileName)
        << R"({"nextId":2,"scheduled":[{"id":1,"title":"Later","due":4e12}]})";
    // std::clock counts the processor time of the whole process, not elapsed time. The 300 ms
    // sleep costs next to nothing, while a worker spinning through it would add up to 0.3 seconds,
    // above the limit of 0.1.
    const std::clock_t before = std::clock();
    {
        DesktopNotifications n({.directory = dir.Path(), .busAddress = "unix:path=/nonexistent/bus"});
        ASSERT_EQ(n.Scheduled().size(), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const double cpuSeconds = double(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(cpuSeconds, 0.1);
}

#if defined(HAVE_TEST_DBUS)

// A dbus-daemon of our own, on a socket in a scratch folder.
class PrivateBus {
public:
    // Starts the daemon and waits for its address. Every failure simply leaves the address empty,
    // and the fixture takes that as the sign to skip.
    explicit PrivateBus(const std::filesystem::path& dir) {
        int out[2] = {-1, -1};
        if (::pipe(out) != 0)
            return;
        const std::string listen = "--address=unix:path=" + (dir / "bus").string();
        const char* argv[] = {"dbus-daemon",       "--session",    "--nofork",
                              "--print-address=1", listen.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The daemon is told to print its address on descriptor 1, so the write end of the pipe
        // becomes its standard output. Its error output is discarded to keep the test log
        // readable.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc =
            posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char* const*>(argv), environ);
        // Our copy of the write end is closed next. If it stayed open, a daemon that exits early
        // would never show up as end of file in the read loop.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            // The pid is not specified after a failed spawn. Setting it to -1 keeps the destructor
            // from signalling some other process.
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        // The daemon prints its address once it listens.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (line.find('\n') == std::string::npos && Clock::now() < end) {
            // Waiting in slices of 100 ms lets the loop come back to its 5 second limit even if
            // the daemon prints nothing.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[256];
            const ssize_t n = ::read(out[0], buf, sizeof(buf));
            if (n <= 0)
                break;
            // A read may return only part of the line, so the pieces are collected until the
            // newline arrives.
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(out[0]);
        // Without a full line the address stays empty, so a truncated one is never used.
        if (auto nl = line.find('\n'); nl != std::string::npos)
            address_ = line.substr(0, nl);
    }
    // Waiting for the child after the signal avoids a zombie, and makes sure the daemon is gone
    // before its folder is removed.
    ~PrivateBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// org.freedesktop.Notifications on a bus: answers Notify with rising ids, records what it
// was asked.
class FakeNotificationService {
public:
    // One Notify call as it arrived. Hints are kept as text whatever their type on the bus, so a
    // byte 1 becomes "1".
    struct Notified {
        uint32_t id = 0;
        std::string app, icon, summary, body;
        std::map<std::string, std::string> hints;
        int32_t expire = 0;
    };

    // firstId lets a test choose ids that stand out, or make two services hand out the same ones.
    explicit FakeNotificationService(const std::string& address, uint32_t firstId = 1) : nextId_(firstId) {
        DBusError err;
        dbus_error_init(&err);
        // A private connection is needed because libdbus may otherwise share one per address
        // within the process, and the code under test runs in the same process. A private
        // connection must also be registered with the bus by hand and closed explicitly.
        conn_ = dbus_connection_open_private(address.c_str(), &err);
        if (!conn_ || !dbus_bus_register(conn_, &err) ||
            dbus_bus_request_name(conn_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &err) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            ADD_FAILURE() << "fake service: " << (err.message ? err.message : "cannot own the name");
            dbus_error_free(&err);
            return;
        }
        // Started only once the name is owned, so after a failure above there is no thread, which
        // is why the destructor checks joinable.
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeNotificationService() {
        // The loop in Run sees the flag after at most about one 20 ms wait. The thread is joined
        // before the connection is closed, because it uses it until then.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (conn_) {
            dbus_connection_close(conn_);
            dbus_connection_unref(conn_);
        }
    }
    // Returns a copy taken under the lock, so a test can inspect it while the thread keeps
    // recording.
    std::vector<Notified> notified() const {
        std::lock_guard lock(mu_);
        return notified_;
    }
    std::vector<uint32_t> closed() const {
        std::lock_guard lock(mu_);
        return closed_;
    }

private:
    void Run() {
        // Waits up to 20 ms for traffic and returns false once the connection is lost, which also
        // ends the loop. It only moves bytes, so the inner loop then takes out every complete
        // message.
        while (!stop_ && dbus_connection_read_write(conn_, 20)) {
            while (DBusMessage* m = dbus_connection_pop_message(conn_)) {
                Handle(m);
                dbus_message_unref(m);
            }
        }
    }
    static std::string String(DBusMessageIter* it) {
        const char* s = nullptr;
        dbus_message_iter_get_basic(it, &s);
        // The text belongs to the message, so it is copied before Run releases that message.
        return s ? s : "";
    }
    // Records Notify and CloseNotification calls and answers them; any other message is ignored.
    // Runs only on the service thread.
    void Handle(DBusMessage* m) {
        const char* iface = "org.freedesktop.Notifications";
        if (dbus_message_is_method_call(m, iface, "Notify")) {
            Notified n;
            DBusMessageIter it;
            // Arguments are read by position, so every step of the iterator counts, including
            // those over values that are not recorded.
            dbus_message_iter_init(m, &it);
            n.app = String(&it);
            dbus_message_iter_next(&it); // replaces_id
            dbus_message_iter_next(&it);
            n.icon = String(&it);
            dbus_message_iter_next(&it);
            n.summary = String(&it);
            dbus_message_iter_next(&it);
            n.body = String(&it);
            dbus_message_iter_next(&it); // actions
            dbus_message_iter_next(&it);
            DBusMessageIter dict;
            // Hints form a dictionary from names to variants: one descent reaches the entries, a
            // second the key and its variant, a third the value. Only strings and bytes are
            // recorded, so a hint of another type would be missing from the map.
            dbus_message_iter_recurse(&it, &dict);
            while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
                DBusMessageIter entry, variant;
                dbus_message_iter_recurse(&dict, &entry);
                const std::string key = String(&entry);
                dbus_message_iter_next(&entry);
                dbus_message_iter_recurse(&entry, &variant);
                if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
                    n.hints[key] = String(&variant);
                } else if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BYTE) {
                    uint8_t b = 0;
                    dbus_message_iter_get_basic(&variant, &b);
                    n.hints[key] = std::to_string(b);
                }
                dbus_message_iter_next(&dict);
            }
            dbus_message_iter_next(&it);
            dbus_message_iter_get_basic(&it, &n.expire);
            {
                // The call is recorded before the reply is sent, so a test can see it here a
                // moment before the caller has learned its id.
                std::lock_guard lock(mu_);
                n.id = nextId_++;
                notified_.push_back(n);
            }
            DBusMessage* reply = dbus_message_new_method_return(m);
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &n.id, DBUS_TYPE_INVALID);
            // Sending takes its own reference to the reply, so ours is released right after.
            dbus_connection_send(conn_, reply, nullptr);
            dbus_message_unref(reply);
        } else if (dbus_message_is_method_call(m, iface, "CloseNotification")) {
            uint32_t id = 0;
            dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
            {
                std::lock_guard lock(mu_);
                // Every requested id is kept, known or not, so a test can detect a close that
                // should not have been sent.
                closed_.push_back(id);
            }
            DBusMessage* reply = dbus_message_new_method_return(m);
            dbus_connection_send(conn_, reply, nullptr);
            dbus_message_unref(reply);
        }
    }

    DBusConnection* conn_ = nullptr;
    std::thread thread_;
    // Atomic because the destructor sets it while the service thread reads it.
    std::atomic<bool> stop_{false};
    mutable std::mutex mu_;
    std::vector<Notified> notified_;
    std::vector<uint32_t> closed_;
    uint32_t nextId_ = 1;
};

class DesktopNotificationsBus : public ::testing::Test {
protected:
    // A machine without a usable dbus-daemon skips these tests instead of failing them.
    void SetUp() override {
        bus_ = std::make_unique<PrivateBus>(dir.Path());
        if (bus_->Address().empty())
            GTEST_SKIP() << "dbus-daemon is not available";
    }
    DesktopNotificationsDesc Desc() const { return {.directory = dir.Path(), .busAddress = bus_->Address()}; }
    // Declared before the bus so that it is destroyed after it: the daemon stops first, then the
    // folder with its socket is removed.
    sdk_test::ScratchDir dir;
    std::unique_ptr<PrivateBus> bus_;
};

TEST_F(DesktopNotificationsBus, DeliversWhenDueAndRemovesFromTheTrayOnCancel) {
    // Starting at 41 keeps the service's ids apart from the scheduler's own, which begin at 1, so
    // mixing up the two would show. The service is declared before the notifications object and
    // therefore outlives it.
    FakeNotificationService service(bus_->Address(), 41);
    DesktopNotifications n(Desc());
    n.SendNotification(Reminder("Later", 3600.0), "notifications");
    n.SendNotification(Reminder("Sweet time", 0.2), "notifications");
    ASSERT_TRUE(WaitUntil([&] { return service.notified().size() == 1; }, std::chrono::seconds(5)));
    const auto got = service.notified()[0];
    EXPECT_EQ(got.app, "Glacimel");
    EXPECT_EQ(got.summary, "Sweet time");
    EXPECT_EQ(got.body, "Sweet time text");
    EXPECT_EQ(got.icon, "icon_small");
    EXPECT_EQ(got.hints.at("image-path"), "icon_large");
    EXPECT_EQ(got.hints.at("urgency"), "1");
    EXPECT_EQ(got.expire, -1);
    // A second wait is needed because the service records the call before its reply gets back to
    // the sender with id 41.
    ASSERT_TRUE(
        WaitUntil([&] { return n.Displayed() == std::vector<uint32_t>{41}; }, std::chrono::seconds(2)));
    EXPECT_EQ(n.Scheduled().size(), 1u) << "the later one still waits";

    n.CancelAllDisplayedNotifications();
    n.CancelAllScheduledNotifications();
    // Closing happens on the worker thread, so the service may only be checked once the worker is
    // idle.
    ASSERT_TRUE(n.WaitIdle(std::chrono::seconds(3)));
    EXPECT_EQ(service.closed(), std::vector<uint32_t>{41});
    EXPECT_TRUE(n.Displayed().empty());
    EXPECT_TRUE(n.Scheduled().empty());
}

TEST_F(DesktopNotificationsBus, IconsFromTheIconFolderGoAsFileAddressesAndUnsetIconsStayEmpty) {
    FakeNotificationService service(bus_->Address());
    // The space in the folder name is there to test the escaping: the address must contain
    // my%20icons.
    std::filesystem::create_directories(dir.Path() / "my icons");
    // Only the small icon gets a file. The large one has none and must therefore be passed on as a
    // plain name.
    std::ofstream(dir.Path() / "my icons" / "icon_small.png") << "png";
    DesktopNotificationsDesc desc = Desc();
    desc.iconDirectory = dir.Path() / "my icons";
    DesktopNotifications n(desc);
    n.SendNotification(Reminder("With icon", 0.0), "notifications");
    n.SendNotification(Reminder("Bare", 0.0, std::nullopt, std::nullopt), "notifications");
    // Both are due at once, and the checks below also expect them to arrive in the order they were
    // sent.
    ASSERT_TRUE(WaitUntil([&] { return service.notified().size() == 2; }, std::chrono::seconds(5)));
    const auto got = service.notified();
    const std::string expected =
        "file://" + std::filesystem::absolute(dir.Path()).string() + "/my%20icons/icon_small.png";
    EXPECT_EQ(got[0].icon, expected);
    EXPECT_EQ(got[0].hints.at("image-path"), "icon_large") << "no file: an icon-theme name";
    EXPECT_EQ(got[1].icon, "");
    EXPECT_EQ(got[1].hints.count("image-path"), 0u);
}

TEST_F(DesktopNotificationsBus, ALaterRunRemovesWhatAnEarlierRunShowed) {
    // The service lives through both runs, so id 7 still refers to the notification it showed in
    // the first.
    FakeNotificationService service(bus_->Address(), 7);
    {
        DesktopNotifications first(Desc());
        first.SendNotification(Reminder("Shown", 0.0), "notifications");
        // Waits until the id is known, so that it can be saved before the block ends the first
        // run.
        ASSERT_TRUE(WaitUntil([&] { return first.Displayed().size() == 1; }, std::chrono::seconds(5)));
    }
    DesktopNotifications second(Desc());
    EXPECT_EQ(second.Displayed(), std::vector<uint32_t>{7});
    second.CancelAllDisplayedNotifications();
    ASSERT_TRUE(second.WaitIdle(std::chrono::seconds(3)));
    EXPECT_EQ(service.closed(), std::vector<uint32_t>{7});
}

TEST_F(DesktopNotificationsBus, IdsOfAServiceThatRestartedAreNeverClosedOnTheNewOne) {
    // Lives longer than the first service on purpose, so it still remembers id 5 when that service
    // is gone.
    DesktopNotifications n(Desc());
    {
        FakeNotificationService before(bus_->Address(), 5);
        n.SendNotification(Reminder("Old", 0.0), "notifications");
        ASSERT_TRUE(WaitUntil([&] { return n.Displayed().size() == 1; }, std::chrono::seconds(5)));
    }
    // Same bus, same service name and same first id, so the id alone cannot tell the two services
    // apart. Closing 5 here would remove a notification the new service had given to another
    // program.
    FakeNotificationService after(bus_->Address(), 5); // hands out the same ids again
    n.CancelAllDisplayedNotifications();
    ASSERT_TRUE(n.WaitIdle(std::chrono::seconds(3)));
    EXPECT_TRUE(after.closed().empty()) << "id 5 now belongs to someone else";
}

TEST_F(DesktopNotificationsBus, NoServiceOnTheBusDropsDueNotificationsQuietly) {
    // Here the bus itself answers but nobody owns the service name, unlike the earlier tests where
    // there is no bus to reach. The log tells the two cases apart with a message of its own.
    LogCapture log;
    DesktopNotifications n(Desc());
    n.SendNotification(Reminder("Nobody listens", 0.0), "notifications");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(n.WaitIdle(std::chrono::seconds(3)));
    EXPECT_TRUE(n.Displayed().empty());
    EXPECT_TRUE(log.Has("no notification service on the session bus"));
}

#endif // HAVE_TEST_DBUS

} // namespace
