/*
 * Keeps a schedule of reminders and shows each when it falls due: over D-Bus, through the
 * browser's Notification API, or not at all, depending on the build. Sending and cancelling change
 * the lists under the mutex, save them to the schedule file and wake the worker. The worker's
 * Round takes out what is due or cancelled, releases the mutex while it talks to the service, then
 * records what was shown. Each build supplies its own Connect, Issuer, Notify, Close and
 * Disconnect, which belong to the worker; the destructor calls Disconnect once the worker has
 * ended. Without threads, Round runs between frames instead.
 */
#include "services/notifications/desktop_notifications.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/between_frames.h"
#include "engine/core/debug.h"
#include "engine/prefs/prefs.h"

#if defined(GLACIMEL_HAVE_DBUS)
#include <dbus/dbus.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace Tessary::Notifications {

namespace {

// After a failed attempt Connect gives up at once for this long, so a run of due reminders does
// not wait out the timeouts of a dead bus one after the other.
constexpr double kReconnectBackoffSeconds = 30.0;

// Wall-clock seconds, not a steady clock: due times are saved to the file and must mean the same
// moment after a restart.
double SystemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A wake-up time for the worker. A far-future due time (a damaged schedule holds any
// number) would overflow the clock's nanoseconds and turn the wait into a spin that
// starves the destructor, so the worker waits a day at most and then looks again.
std::chrono::system_clock::time_point ToTimePoint(double seconds) {
    using namespace std::chrono;
    // With a reminder three days off the worker wakes after one day, finds nothing due and sleeps
    // again.
    const double latest = SystemNow() + 86400.0;
    const double wake = seconds < latest ? seconds : latest; // also takes NaN to latest
    return system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(wake)));
}

// The bus address: given, else the environment's, else the conventional per-user socket.
// "autolaunch:" addresses are refused: they would start a bus (and an X11 helper).
std::string ResolveBusAddress(const std::string& given) {
    std::string address = given;
    if (address.empty()) {
        // A variable that is set but empty counts as unset, here and for XDG_RUNTIME_DIR.
        if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env)
            address = env;
    }
    if (address.empty()) {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
            // With the error code, a path that cannot be examined counts as no socket instead of
            // throwing. A runtime directory of /run/user/1000 gives
            // "unix:path=/run/user/1000/bus".
            std::error_code ec;
            const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
            if (std::filesystem::is_socket(socket, ec))
                address = "unix:path=" + socket.string();
        }
    }
    // This comes after the fallbacks, so a refused address is not replaced by the per-user socket:
    // the result is empty and Connect reports that there is no session bus.
    if (address.rfind("autolaunch:", 0) == 0)
        address.clear();
    return address;
}

// "file://" + the absolute path, percent-encoded outside the unreserved set and '/'.
std::string FileUri(const std::filesystem::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Works on bytes, so each byte of a multi-byte UTF-8 character is encoded by itself. The
    // unsigned type matters: isalnum is undefined for negative values, and the shift below needs
    // 0..255.
    for (unsigned char c : std::filesystem::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a space, 0x20, becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The names must match those PendingFromJson reads. An unset icon is left out, and
// ReadOptionalText turns the missing field back into an unset one.
nlohmann::json PendingToJson(const DesktopNotifications::Pending& p) {
    nlohmann::json j = {
        {"id", p.id},   {"channel", p.channelId}, {"title", p.title},          {"text", p.text},
        {"due", p.due}, {"urgency", p.urgency},   {"autoCancel", p.autoCancel}};
    if (p.smallIcon)
        j["smallIcon"] = *p.smallIcon;
    if (p.largeIcon)
        j["largeIcon"] = *p.largeIcon;
    return j;
}

// Field readers of the schedule file. The file is outside input: a field that is present
// with the wrong type (or out of its range) makes the whole file unusable, never a throw.
// A missing field keeps its default. Each answers false with why set.
using Json = nlohmann::json;

bool ReadInt(const Json& j, const char* name, int& out, std::string& why) {
    const auto it = j.find(name);
    if (it == j.end())
        return true;
    // The parser stores non-negative integers as unsigned, so those are compared as uint64_t;
    // converting a huge one to int64_t first could make it look negative. 2147483647 passes,
    // 2147483648 does not, and neither does 1.0, which is a float.
    const bool fits = it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                               : it->is_number_integer() && it->get<int64_t>() >= INT32_MIN &&
                                                     it->get<int64_t>() <= INT32_MAX;
    if (!fits) {
        why = std::string("\"") + name + "\" is not a 32-bit integer";
        return false;
    }
    out = static_cast<int>(it->get<int64_t>());
    return true;
}

bool ReadNumber(const Json& j, const char* name, double& out, std::string& why) {
    const auto it = j.find(name);
    if (it == j.end())
        return true;
    // Whole numbers are accepted as well. Non-finite values are refused because the schedule is
    // ordered by due time, and a NaN compares false with everything.
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        why = std::string("\"") + name + "\" is not a number";
        return false;
    }
    out = it->get<double>();
    return true;
}

bool ReadBool(const Json& j, const char* name, bool& out, std::string& why) {
    const auto it = j.find(name);
    if (it == j.end())
        return true;
    if (!it->is_boolean()) {
        why = std::string("\"") + name + "\" is not true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadText(const Json& j, const char* name, std::string& out, std::string& why) {
    const auto it = j.find(name);
    if (it == j.end())
        return true;
    if (!it->is_string()) {
        why = std::string("\"") + name + "\" is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadOptionalText(const Json& j, const char* name, std::optional<std::string>& out, std::string& why) {
    // An explicit null counts the same as a missing field.
    if (!j.contains(name) || j[name].is_null())
        return true;
    std::string text;
    if (!ReadText(j, name, text, why))
        return false;
    out = std::move(text);
    return true;
}

// One scheduled entry; false with why set when it does not match the format.
bool PendingFromJson(const Json& j, DesktopNotifications::Pending& p, std::string& why) {
    if (!j.is_object()) {
        why = "a scheduled entry is not an object";
        return false;
    }
    // The chain stops at the first bad field, so why names that one. By then p may be partly
    // filled and must not be used.
    return ReadInt(j, "id", p.id, why) && ReadText(j, "channel", p.channelId, why) &&
           ReadText(j, "title", p.title, why) && ReadText(j, "text", p.text, why) &&
           ReadNumber(j, "due", p.due, why) && ReadInt(j, "urgency", p.urgency, why) &&
           ReadBool(j, "autoCancel", p.autoCancel, why) && ReadOptionalText(j, "smallIcon", p.smallIcon, why) &&
           ReadOptionalText(j, "largeIcon", p.largeIcon, why);
}

// One notification in the tray: the service's id and who issued it.
struct Shown {
    // Notify answers 0 for a notification that was not shown, so a round never records that id.
    uint32_t id = 0;
    // An id means something only to the service that gave it: after a restart another service may
    // use the same number. Round therefore closes an entry only while the issuer still matches.
    std::string issuer; // bus id + " " + the service's unique name
};

} // namespace

// Returns text as valid UTF-8 for the bus, which accepts nothing else in a string. Good sequences
// are copied whole and bad bytes become U+FFFD. For the bytes 61 C3 28, C3 wants a continuation
// byte and 28 is none, so the result is "a", U+FFFD, "(".
std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t len = 0;
        uint32_t cp = 0;
        // The lead byte gives the length and the first bits of the code point. Bytes 0x80..0xC1
        // and 0xF5..0xFF match no branch and leave len at 0, since no valid sequence begins with
        // them.
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        }
        // A sequence cut off by the end of the text fails here, before the loop would read past
        // the end.
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            // Each continuation byte must be 10xxxxxx and adds six bits. For E2 82 AC, cp goes
            // from 0x2 to 0x82 to 0x20AC, the euro sign.
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are invalid too.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (ok && cp == 0)
            ok = false; // a NUL would cut the text short on the bus
        if (ok) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            // These three bytes are U+FFFD. Moving on by a single byte lets the scan pick up again
            // at the next good character, which the bad lead byte may have claimed.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// The mutex guards the lists, nextId, cancelGeneration and working. The description and the
// address are set before the worker starts and only read afterwards, so they need no lock.
struct DesktopNotifications::Impl {
    DesktopNotificationsDesc desc;
    std::string address;

    mutable std::mutex mu;
    std::condition_variable cv;             // wakes the worker: new work, a new deadline, stop
    mutable std::condition_variable idleCv; // the worker finished a round
    std::vector<NotificationChannel> channels;
    // HasDue and the worker's wait look only at the front, so every insertion must keep this
    // order.
    std::vector<Pending> scheduled; // soonest first
    std::vector<Shown> displayed;
    std::vector<Shown> closeQueue;
    uint64_t cancelGeneration = 0; // bumped by every cancel of the displayed ones
    // True while a round is talking to the service without the mutex; WaitIdle relies on it.
    bool working = false;
    // Starts at 1 because Parse drops entries whose id is zero or negative.
    int nextId = 1;
    // Atomic because Round and Connect read it while they do not hold the mutex.
    std::atomic<bool> stop{false};
    std::thread worker;
    // Zero means that no task was registered, and the destructor then has none to remove.
    int roundTask = 0; // the worker's rounds between frames, where there are no threads

    // Worker-only state.
#if defined(GLACIMEL_HAVE_DBUS)
    DBusConnection* conn = nullptr;
#endif
    std::string busId;
    // Time of the last failed Connect; a negative value means there is no failure to wait out.
    double lastFailure = -1.0;
    bool loggedFailure = false;

    // What a schedule file holds.
    struct Stored {
        int nextId = 1;
        std::vector<Pending> scheduled;
        std::vector<Shown> displayed;
    };
    void Load();
    // Reads a schedule file's JSON; false with why set when it does not match the format.
    static bool Parse(const nlohmann::json& j, Stored& out, std::string& why);
    void Persist(); // mu held
    void Run();
    // Shows what fell due and closes what was cancelled; false when there was nothing to do.
    bool Round(std::unique_lock<std::mutex>& lk);
    bool HasDue(double now) const {
        return !scheduled.empty() && scheduled.front().due <= now;
    }

    // Bus side (worker thread only).
    bool Connect();
    void Disconnect();
    std::string Issuer(); // of the service now; empty when there is none
    uint32_t Notify(const Pending& p);
    void Close(uint32_t id);
    void LogFailureOnce(const std::string& why);
    std::string ResolveIcon(const std::optional<std::string>& icon) const;
};

// Called from the constructor before the worker exists, so it takes no lock. An empty directory
// turns saving and loading off.
void DesktopNotifications::Impl::Load() {
    if (desc.directory.empty())
        return;
    const std::filesystem::path file = desc.directory / kScheduleFileName;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return;
    std::string why;
    Stored stored;
    // With exceptions turned off, broken input gives a discarded value, which Parse reports as
    // "not JSON".
    const Json j = Json::parse(in, nullptr, false);
    // Closed before the file may be moved aside, since some platforms refuse to rename an open
    // file.
    in.close();
    if (!Parse(j, stored, why)) {
        // Set aside, not overwritten: the next save would otherwise replace the player's file.
        const eng::SetAsideResult aside = eng::SetAsideDamagedFile(file.string());
        eng::Debug::LogWarning("notifications: " + file.string() + " does not hold a schedule (" + why + "); " +
                               (aside.error.empty() ? "moved it aside to " + aside.movedTo : aside.error) +
                               "; starting with an empty schedule");
        return;
    }
    const double now = SystemNow();
    // The members change only from here on, after the whole file has been accepted; a rejected
    // file leaves them at their defaults. Reminders that fell due while the game was not running
    // are dropped, not shown late.
    nextId = stored.nextId;
    for (Pending& p : stored.scheduled)
        if (p.due >= now)
            scheduled.push_back(std::move(p));
    displayed = std::move(stored.displayed);
    // The file may list entries in any order, so the soonest-first rule is restored here. The
    // stable sort keeps entries with equal due times in file order.
    std::stable_sort(scheduled.begin(), scheduled.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
}

bool DesktopNotifications::Impl::Parse(const Json& j, Stored& out, std::string& why) {
    if (j.is_discarded() || !j.is_object()) {
        why = j.is_discarded() ? "not JSON" : "not a JSON object";
        return false;
    }
    int version = 1;
    if (!ReadInt(j, "version", version, why) || !ReadInt(j, "nextId", out.nextId, why))
        return false;
    // A stored 0 or -5 becomes 1. Scheduled entries can raise it further: nextId 3 with a stored
    // id 7 gives 8.
    out.nextId = std::max(1, out.nextId);
    for (const char* list : {"scheduled", "displayed"}) {
        if (j.contains(list) && !j[list].is_array()) {
            why = std::string("\"") + list + "\" is not a list";
            return false;
        }
    }
    if (j.contains("scheduled")) {
        for (const Json& e : j["scheduled"]) {
            Pending p;
            // A single bad entry rejects the whole file, which Load then sets aside.
            if (!PendingFromJson(e, p, why))
                return false;
            if (p.id <= 0)
                continue; // never handed out: there is nothing to keep
            // Ids stay unique after a reload; a stored id at the limit stops the count there.
            out.nextId = std::max(out.nextId, eng::SaturatingAdd(p.id, 1));
            out.scheduled.push_back(std::move(p));
        }
    }
    if (j.contains("displayed")) {
        for (const Json& e : j["displayed"]) {
            // The service's ids are unsigned 32-bit numbers, so ReadInt would wrongly refuse those
            // above 2147483647.
            if (!e.is_object() || !e.contains("id") || !e["id"].is_number_unsigned() ||
                e["id"].get<uint64_t>() > UINT32_MAX) {
                why = "a displayed entry has no 32-bit unsigned id";
                return false;
            }
            Shown shown{e["id"].get<uint32_t>(), {}};
            if (!ReadText(e, "issuer", shown.issuer, why))
                return false;
            out.displayed.push_back(std::move(shown));
        }
    }
    return true;
}

// Writes a temporary file and renames it over the old one, so a write that fails halfway leaves
// the previous schedule in place. The caller's lock keeps the lists still and keeps two saves from
// sharing the temporary file.
void DesktopNotifications::Impl::Persist() {
    if (desc.directory.empty())
        return;
    nlohmann::json j = {{"version", 1}, {"nextId", nextId}};
    j["scheduled"] = nlohmann::json::array();
    for (const Pending& p : scheduled)
        j["scheduled"].push_back(PendingToJson(p));
    j["displayed"] = nlohmann::json::array();
    for (const Shown& s : displayed)
        j["displayed"].push_back({{"id", s.id}, {"issuer", s.issuer}});

    std::error_code ec;
    // The error is not examined here: if the directory is missing, opening the file below fails
    // and is logged.
    std::filesystem::create_directories(desc.directory, ec);
    const std::filesystem::path file = desc.directory / kScheduleFileName;
    const std::filesystem::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            eng::Debug::LogWarning("notifications: cannot write " + tmp.string());
            return;
        }
        // Replacement characters rather than an exception for text that is not UTF-8.
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // A failed write, such as on a full disk, returns before the rename. On success the block
        // ends first, which closes the file.
        if (!out.flush())
            return;
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec)
        eng::Debug::LogWarning("notifications: cannot replace " + file.string() + ": " + ec.message());
}

void DesktopNotifications::Impl::Run() {
    std::unique_lock lk(mu);
    while (!stop) {
        // After a round that did something the loop looks again at once, because work may have
        // arrived while the mutex was free.
        if (Round(lk))
            continue;
        // Round returned false without releasing the mutex, so nothing can be added between its
        // check and this wait. A spurious wake-up merely costs another empty round.
        if (scheduled.empty())
            cv.wait(lk);
        else
            cv.wait_until(lk, ToTimePoint(scheduled.front().due));
    }
    // Releases a WaitIdle that is still waiting when the worker stops.
    working = false;
    idleCv.notify_all();
}

// Entered and left with lk held, but not held in between: after the relock the lists may differ
// from what was read at the start.
bool DesktopNotifications::Impl::Round(std::unique_lock<std::mutex>& lk) {
    const double now = SystemNow();
    std::vector<Pending> due;
    while (HasDue(now)) {
        due.push_back(std::move(scheduled.front()));
        scheduled.erase(scheduled.begin());
    }
    std::vector<Shown> closes;
    // The swap empties the shared queue, so cancels that arrive during the round collect there for
    // the next one.
    closes.swap(closeQueue);
    if (due.empty() && closes.empty()) {
        working = false;
        idleCv.notify_all();
        return false;
    }
    working = true;
    // Saved before anything is shown, so a crash in the middle of the round does not bring the
    // same reminders back at the next start.
    if (!due.empty())
        Persist(); // they have left the schedule, shown or not
    const uint64_t generation = cancelGeneration;
    // Each bus call may block for up to callTimeoutMs. Holding the mutex through them would stall
    // SendNotification and the cancels on the game's thread.
    lk.unlock();

    std::vector<Shown> shown;
    if (Connect()) {
        // Asked once per round and used both to match the entries to close and to mark the new
        // ones.
        const std::string issuer = Issuer();
        for (const Shown& s : closes) {
            // Checked between calls, so the destructor waits for the call in progress at most, not
            // for the whole list.
            if (stop)
                break;
            // An entry from another issuer is dropped without a call, because its id could now
            // belong to a different notification.
            if (!issuer.empty() && s.issuer == issuer)
                Close(s.id);
        }
        for (const Pending& p : due) {
            if (stop || issuer.empty())
                break;
            if (uint32_t id = Notify(p))
                shown.push_back({id, issuer});
        }
        if (issuer.empty() && !due.empty())
            LogFailureOnce("no notification service on the session bus");
    }

    lk.lock();
    if (!shown.empty()) {
        // A cancel of the tray that came in while these were on their way covers them too.
        auto& into = generation == cancelGeneration ? displayed : closeQueue;
        // If the round began at generation 4 and a cancel made it 5 meanwhile, the new ids go to
        // closeQueue. Returning true makes Run start another round at once, which closes them.
        into.insert(into.end(), shown.begin(), shown.end());
        Persist();
    }
    return true;
}

void DesktopNotifications::Impl::LogFailureOnce(const std::string& why) {
    if (loggedFailure)
        return;
    // Never reset, so the log gets one line for the object's lifetime, whatever the later reasons
    // are.
    loggedFailure = true;
    eng::Debug::Log("notifications: desktop notifications unavailable (" + why +
                    "); reminders are not shown");
}

// Turns an icon name into what the service can use: "bell" becomes the file URI of bell.png when
// the icon directory has that file. Otherwise the name itself is passed on, which a service can
// look up in its icon theme.
std::string DesktopNotifications::Impl::ResolveIcon(const std::optional<std::string>& icon) const {
    if (!icon || icon->empty())
        return {};
    if (!desc.iconDirectory.empty()) {
        std::error_code ec;
        const std::filesystem::path file = desc.iconDirectory / (*icon + ".png");
        if (std::filesystem::is_regular_file(file, ec))
            return FileUri(file);
    }
    return *icon;
}

#if defined(GLACIMEL_HAVE_DBUS)

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Discards what arrived unasked (NameAcquired and the like) so the queue never grows.
void Drain(DBusConnection* c) {
    // Takes only messages already queued and does not wait for more.
    while (DBusMessage* m = dbus_connection_pop_message(c))
        dbus_message_unref(m);
}

// Sends a method call and waits at most timeoutMs for its reply; null on error or timeout.
DBusMessage* Call(DBusConnection* c, DBusMessage* msg, int timeoutMs, std::string* error = nullptr) {
    DBusError err;
    dbus_error_init(&err);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, msg, timeoutMs, &err);
    // The request is released here, so callers must not unref it; a reply that is returned is
    // theirs to unref.
    dbus_message_unref(msg);
    if (dbus_error_is_set(&err)) {
        if (error)
            *error = std::string(err.name ? err.name : "") + ": " + (err.message ? err.message : "");
        dbus_error_free(&err);
    }
    // No main loop dispatches this connection, so the queue is emptied after each call.
    Drain(c);
    return reply;
}

// Adds one key and variant pair to a hints dictionary. The value argument points at the value, so
// a string needs the address of its char pointer. The signature is the type code as a one-letter
// string, and the inner container must be closed before the outer.
void AppendHint(DBusMessageIter* dict, const char* key, int type, const void* value) {
    const char signature[2] = {static_cast<char>(type), 0};
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    dbus_message_iter_append_basic(&variant, type, value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}
} // namespace

bool DesktopNotifications::Impl::Connect() {
    // A live connection is kept from round to round; one that was lost is cleaned up below before
    // a new attempt.
    if (conn && dbus_connection_get_is_connected(conn))
        return true;
    Disconnect();
    if (address.empty()) {
        LogFailureOnce("no session bus");
        return false;
    }
    const double now = SystemNow();
    // After a failure at 100 s a call at 120 s returns false right away, and one at 130 s tries
    // again.
    if (lastFailure >= 0.0 && now - lastFailure < kReconnectBackoffSeconds)
        return false;

    std::string why;
    DBusError err;
    dbus_error_init(&err);
    // A private connection belongs to this object alone, which is what allows Disconnect to close
    // it.
    conn = dbus_connection_open_private(address.c_str(), &err);
    if (!conn) {
        why = err.message ? err.message : "cannot connect";
        dbus_error_free(&err);
    } else {
        // libdbus can end the process when a bus connection drops; with this off, losing the bus
        // costs only the notifications.
        dbus_connection_set_exit_on_disconnect(conn, FALSE);
        // libdbus blocks without any limit while it authenticates inside a call, so the
        // handshake is driven here, one bounded read/write at a time.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(desc.callTimeoutMs);
        while (dbus_connection_get_is_connected(conn) && !dbus_connection_get_is_authenticated(conn)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || stop)
                break;
            // Waits in slices of at most 50 ms so that stop is noticed quickly: 120 ms left means
            // a slice of 50 first.
            dbus_connection_read_write(conn, static_cast<int>(std::min<long long>(left.count(), 50)));
        }
    }
    // Covers running out of time, a connection dropped during the handshake and an early stop.
    if (conn && !dbus_connection_get_is_authenticated(conn)) {
        why = "the bus did not authenticate us in time";
        Disconnect();
    }
    if (conn) {
        // The bus's Hello by hand: dbus_bus_register would wait up to 25 s for a bus that
        // accepted the connection but does not answer.
        DBusMessage* hello = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "Hello");
        DBusMessage* reply = hello ? Call(conn, hello, desc.callTimeoutMs, &why) : nullptr;
        const char* unique = nullptr;
        if (reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID) &&
            unique) {
            // Registers the name with libdbus, as dbus_bus_register would have done. The string
            // lives inside the reply, so the reply is released only after this.
            dbus_bus_set_unique_name(conn, unique);
        } else {
            if (why.empty())
                why = "the bus did not answer";
            // Sets conn to null, which skips the next block and leads to the failure exit.
            Disconnect();
        }
        if (reply)
            dbus_message_unref(reply);
    }
    if (conn) {
        // The bus id becomes part of each issuer and tells one session's bus from another's. A
        // failed query leaves it empty but does not fail the connection.
        DBusMessage* getId = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "GetId");
        DBusMessage* reply = getId ? Call(conn, getId, desc.callTimeoutMs) : nullptr;
        const char* id = nullptr;
        busId = reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID) && id
                    ? id
                    : "";
        if (reply)
            dbus_message_unref(reply);
        lastFailure = -1.0;
        return true;
    }
    // Starts the backoff with the time at which this attempt began.
    lastFailure = now;
    LogFailureOnce(why);
    return false;
}

void DesktopNotifications::Impl::Disconnect() {
    if (!conn)
        return;
    // A private connection must be closed before its last reference is given up.
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    conn = nullptr;
}

// Asks the bus who owns the notification service now. The answer is a unique name such as ":1.42",
// and a restarted service gets another. With no owner the call fails and the result is empty.
std::string DesktopNotifications::Impl::Issuer() {
    DBusMessage* msg = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "GetNameOwner");
    if (!msg)
        return {};
    const char* name = kService;
    dbus_message_append_args(msg, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = Call(conn, msg, desc.callTimeoutMs);
    const char* owner = nullptr;
    std::string issuer;
    if (reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID) && owner)
        issuer = busId + " " + owner;
    if (reply)
        dbus_message_unref(reply);
    return issuer;
}

uint32_t DesktopNotifications::Impl::Notify(const Pending& p) {
    DBusMessage* msg = dbus_message_new_method_call(kService, kPath, kInterface, "Notify");
    if (!msg)
        return 0;
    // Made into locals because s only points into them; they must live until their text has been
    // appended.
    const std::string app = SanitizeUtf8(desc.appName);
    const std::string icon = SanitizeUtf8(ResolveIcon(p.smallIcon));
    const std::string image = SanitizeUtf8(ResolveIcon(p.largeIcon));
    const std::string summary = SanitizeUtf8(p.title);
    const std::string body = SanitizeUtf8(p.text);
    const char* s = nullptr;
    // Zero asks for a new notification instead of replacing an earlier one.
    const uint32_t replaces = 0;
    const int32_t expire = -1; // the service's default
    // The value may come from the schedule file, where any 32-bit integer passes: 7 becomes 2 and
    // -1 becomes 0.
    const uint8_t urgency = static_cast<uint8_t>(std::clamp(p.urgency, 0, 2));

    DBusMessageIter it, array;
    // The arguments are positional, so the order of the appends must stay. Each append copies its
    // value, which lets s be reused.
    dbus_message_iter_init_append(msg, &it);
    s = app.c_str();
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &s);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces);
    s = icon.c_str();
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &s);
    s = summary.c_str();
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &s);
    s = body.c_str();
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &s);
    // The list of actions is empty but still has to be sent, to keep the later arguments in place.
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array);
    dbus_message_iter_close_container(&it, &array);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &array);
    AppendHint(&array, "urgency", DBUS_TYPE_BYTE, &urgency);
    if (!image.empty()) {
        s = image.c_str();
        AppendHint(&array, "image-path", DBUS_TYPE_STRING, &s);
    }
    dbus_message_iter_close_container(&it, &array);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);

    DBusMessage* reply = Call(conn, msg, desc.callTimeoutMs);
    uint32_t id = 0;
    // A reply of another shape counts as not shown.
    if (reply && !dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
        id = 0;
    if (reply)
        dbus_message_unref(reply);
    return id;
}

// The outcome is not used: the entry has already left closeQueue, so a failed close is not tried
// again.
void DesktopNotifications::Impl::Close(uint32_t id) {
    DBusMessage* msg = dbus_message_new_method_call(kService, kPath, kInterface, "CloseNotification");
    if (!msg)
        return;
    dbus_message_append_args(msg, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    if (DBusMessage* reply = Call(conn, msg, desc.callTimeoutMs))
        dbus_message_unref(reply);
}

#elif defined(__EMSCRIPTEN__) // the browser's Notification API, where the player allowed it

namespace {

// Only reads the permission and never asks the player for it. The typeof test avoids an error
// where the browser lacks the API.
EM_JS(int, BrowserMayNotify, (), {
    return typeof Notification !== "undefined" && Notification.permission === "granted" ? 1 : 0;
});

// Texts go over as data; the page keeps the shown ones by id so they can be closed.
EM_JS(int, BrowserNotify, (const char* title, const char* body), {
    try {
        // Created on the first notification. Ids start at 1, which leaves 0 free to mean failure.
        var shown = Module.glacimelNotifications = Module.glacimelNotifications || {next: 1, byId: {}};
        // The constructor throws in some browsers even with permission granted; the catch turns
        // that into 0.
        var n = new Notification(UTF8ToString(title), {body: UTF8ToString(body), icon: "icons/icon-256.png"});
        var id = shown.next++;
        shown.byId[id] = n;
        return id;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, BrowserCloseNotification, (int id), {
    var shown = Module.glacimelNotifications;
    if (shown && shown.byId[id]) {
        // Both steps are needed: close removes it from the screen, and delete lets go of the
        // object. An unknown id does nothing.
        shown.byId[id].close();
        delete shown.byId[id];
    }
});

} // namespace

bool DesktopNotifications::Impl::Connect() {
    // Asked again on each round with work, so a permission granted later takes effect without a
    // restart.
    const bool granted = BrowserMayNotify() != 0;
    if (!granted)
        LogFailureOnce("the browser does not allow notifications");
    return granted;
}
void DesktopNotifications::Impl::Disconnect() {}
// Never empty and the same each time, so Round attempts every queued close and leaves it to the
// page to ignore ids it does not know.
std::string DesktopNotifications::Impl::Issuer() {
    return "browser";
}
uint32_t DesktopNotifications::Impl::Notify(const Pending& p) {
    return static_cast<uint32_t>(BrowserNotify(p.title.c_str(), p.text.c_str()));
}
void DesktopNotifications::Impl::Close(uint32_t id) {
    BrowserCloseNotification(static_cast<int>(id));
}

#else // no libdbus: the package keeps its schedule but shows nothing.

// Because this is always false, Round never reaches Issuer, Notify or Close; they exist here so
// that the shared code links. Due reminders still leave the schedule.
bool DesktopNotifications::Impl::Connect() {
    LogFailureOnce("built without D-Bus support");
    return false;
}
void DesktopNotifications::Impl::Disconnect() {}
std::string DesktopNotifications::Impl::Issuer() {
    return {};
}
uint32_t DesktopNotifications::Impl::Notify(const Pending&) {
    return 0;
}
void DesktopNotifications::Impl::Close(uint32_t) {}

#endif

DesktopNotifications::DesktopNotifications(DesktopNotificationsDesc desc) : impl_(std::make_unique<Impl>()) {
    impl_->desc = std::move(desc);
    impl_->address = ResolveBusAddress(impl_->desc.busAddress);
#if defined(GLACIMEL_HAVE_DBUS)
    // libdbus needs its locks because the worker uses the connection while the destructor closes
    // it from another thread.
    dbus_threads_init_default();
#endif
    impl_->Load();
    if constexpr (eng::kThreads) {
        // The raw pointer stays valid because the destructor joins the worker before impl_ is
        // freed.
        impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
    } else {
        // Without threads the worker's rounds run between frames.
        impl_->roundTask = eng::BetweenFrames::Add([impl = impl_.get()] {
            std::unique_lock lk(impl->mu);
            impl->Round(lk);
        });
    }
}

DesktopNotifications::~DesktopNotifications() {
    {
        std::lock_guard lk(impl_->mu);
        // Set under the mutex although it is atomic: otherwise the worker could test stop, miss
        // the notify below and then go to sleep.
        impl_->stop = true;
    }
    impl_->cv.notify_all();
    if (impl_->worker.joinable())
        impl_->worker.join();
    if (impl_->roundTask != 0)
        eng::BetweenFrames::Remove(impl_->roundTask);
    // Comes after the join and the task's removal, when no round can still be using the
    // connection.
    impl_->Disconnect();
}

void DesktopNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    std::lock_guard lk(impl_->mu);
    for (auto& c : impl_->channels) {
        // Registering the same Id again replaces the channel. Reminders already scheduled keep the
        // urgency they were given when sent.
        if (c.Id == channel.Id) {
            c = channel;
            return;
        }
    }
    impl_->channels.push_back(channel);
}

int DesktopNotifications::SendNotification(const Notification& notification, const std::string& channelId) {
    Pending p;
    p.channelId = channelId;
    p.title = notification.Title;
    p.text = notification.Text;
    p.autoCancel = notification.AutoCancel;
    p.smallIcon = notification.SmallIcon;
    p.largeIcon = notification.LargeIcon;
    // The game's clock may be set (tests, headless runs): keep the delay it means.
    const double delay = notification.FireTime.ToEpochSeconds() - eng::Clock::NowEpochSeconds();
    // A fire time 3600 s ahead of the game's clock falls due 3600 s from now in real time. One
    // already past gets a delay of 0 and is shown by the next round.
    p.due = SystemNow() + std::max(0.0, delay);
    {
        std::lock_guard lk(impl_->mu);
        // Starts at normal urgency; a registered channel of low importance or less makes it 0. An
        // unknown channel is no error and keeps 1.
        p.urgency = 1;
        for (const auto& c : impl_->channels)
            if (c.Id == channelId && c.Importance <= Importance::Low)
                p.urgency = 0;
        p.id = impl_->nextId;
        impl_->nextId = eng::SaturatingAdd(impl_->nextId, 1);
        // upper_bound places a new entry after those with the same due time, so equal ones appear
        // in the order sent: 20 added to 10, 20, 20 goes last.
        auto at = std::upper_bound(impl_->scheduled.begin(), impl_->scheduled.end(), p.due,
                                   [](double due, const Pending& e) { return due < e.due; });
        impl_->scheduled.insert(at, p);
        impl_->Persist();
    }
    // Wakes the worker even when it is sleeping towards a later deadline, so that it waits for the
    // new front entry instead.
    impl_->cv.notify_all();
    return p.id;
}

void DesktopNotifications::CancelAllDisplayedNotifications() {
    {
        std::lock_guard lk(impl_->mu);
        impl_->closeQueue.insert(impl_->closeQueue.end(), impl_->displayed.begin(), impl_->displayed.end());
        impl_->displayed.clear();
        // Tells a round that is running without the mutex that the notifications it is just
        // showing were cancelled too.
        ++impl_->cancelGeneration;
        impl_->Persist();
    }
    impl_->cv.notify_all();
}

void DesktopNotifications::CancelAllScheduledNotifications() {
    {
        std::lock_guard lk(impl_->mu);
        // Reaches only entries still in the schedule; those a round has already taken out are past
        // this point.
        impl_->scheduled.clear();
        impl_->Persist();
    }
    impl_->cv.notify_all();
}

std::vector<DesktopNotifications::Pending> DesktopNotifications::Scheduled() const {
    std::lock_guard lk(impl_->mu);
    return impl_->scheduled;
}

std::vector<uint32_t> DesktopNotifications::Displayed() const {
    std::lock_guard lk(impl_->mu);
    std::vector<uint32_t> ids;
    for (const Shown& s : impl_->displayed)
        ids.push_back(s.id);
    return ids;
}

// True once there is nothing left to show or close, or on shutdown; false on timeout. Testing the
// queue and the due entries as well as working covers the moment after a send, before the worker
// has woken.
bool DesktopNotifications::WaitIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lk(impl_->mu);
    return impl_->idleCv.wait_for(lk, timeout, [&] {
        return impl_->stop || (!impl_->working && impl_->closeQueue.empty() && !impl_->HasDue(SystemNow()));
    });
}

const std::string& DesktopNotifications::BusAddress() const {
    // Needs no lock, as the address does not change after construction. It is empty when no usable
    // bus was found.
    return impl_->address;
}

} // namespace Tessary::Notifications
