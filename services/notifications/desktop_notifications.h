// DesktopNotifications: the local-notification package of this platform. Notifications
// that fall due while the game runs are shown by the desktop's notification service
// (org.freedesktop.Notifications on the session bus, through libdbus-1); the schedule
// and the ids of what is in the tray are kept in <directory>/notification_schedule.json,
// so a later run can still remove what an earlier one showed.
//
// Contract:
//   - Every call returns at once: the bus is used only on the package's own thread, and
//     every bus call is bounded by callTimeoutMs. Destruction waits for at most one call.
//   - Without a session bus, or without a notification service on it, notifications that
//     fall due are dropped without a fuss (one line in the log); nothing blocks or throws.
//   - The bus is never auto-launched: the address comes from the description, else from
//     DBUS_SESSION_BUS_ADDRESS, else from $XDG_RUNTIME_DIR/bus when that socket exists.
//   - Notifications that fell due while the game was not running are dropped at start:
//     a reminder to come back is pointless once the player is back.
//   - Tray ids are remembered with the identity of the service that issued them and only
//     closed on that same service, so a restarted service never has another program's
//     notification closed by a stale id.
//   - Fire times are read against eng::Clock (what the game calls "now") and turned into
//     a delay on the system clock when sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/notifications/notifications.h"

namespace Tessary::Notifications {

struct DesktopNotificationsDesc {
    std::filesystem::path directory; // where the schedule file lives; empty: not kept
    std::string busAddress;          // empty: the session bus of the environment
    int callTimeoutMs = 250;         // bound of every bus call
    std::string appName = "Glacimel";
    // "<iconDirectory>/<icon>.png" is sent as a file address when it exists; otherwise the
    // icon passes as an icon-theme name.
    std::filesystem::path iconDirectory;
};

class DesktopNotifications final : public INotificationPackage {
public:
    static constexpr std::string_view kScheduleFileName = "notification_schedule.json";

    // A notification waiting for its time.
    struct Pending {
        int id = 0;
        std::string channelId;
        std::string title;
        std::string text;
        double due = 0.0; // system-clock seconds since the epoch
        int urgency = 1;  // the service's 0 low, 1 normal
        bool autoCancel = false;
        std::optional<std::string> smallIcon;
        std::optional<std::string> largeIcon;
    };

    explicit DesktopNotifications(DesktopNotificationsDesc desc);
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const Notification& notification, const std::string& channelId) override;
    void CancelAllDisplayedNotifications() override;
    void CancelAllScheduledNotifications() override;

    // What is scheduled, soonest first.
    std::vector<Pending> Scheduled() const;
    // The service's ids of the notifications shown and not yet removed.
    std::vector<uint32_t> Displayed() const;
    // Waits until nothing due or queued is left to hand to the bus; false on timeout.
    bool WaitIdle(std::chrono::milliseconds timeout) const;
    // The address the package uses; empty when there is no session bus.
    const std::string& BusAddress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// text with every byte sequence that is not valid UTF-8 replaced by U+FFFD (the bus
// rejects such text, and libdbus aborts the process on it).
std::string SanitizeUtf8(std::string_view text);

} // namespace Tessary::Notifications
