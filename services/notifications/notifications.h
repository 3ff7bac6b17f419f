// Local notifications: reminders scheduled on the device to fire at a time.
//
// Index
//   Notification, NotificationChannel, Importance   what is sent, and on which channel
//   INotificationPackage           the device's local-notification service (platform side)
//   RecordingNotificationPackage   the fake: records, and fires on request
//   INotificationHandler           what the game's notification library offers
//   Handlers::Android              the handler: one channel "notifications", icons only when given
//   NotificationsManager           static facade over the handler
//
// On this platform the package is DesktopNotifications (desktop_notifications.h): it
// delivers through the desktop's freedesktop notification service over D-Bus the
// notifications that fall due while the game runs, and keeps the schedule in the data
// directory. The app installs it with NotificationsManager::UsePackage; until then the
// handler works over a recording package and nothing leaves the process. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"

namespace Tessary::Notifications {

// The package's importance levels (3 is its default).
enum class Importance : int { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    ::Tessary::Notifications::Importance Importance = ::Tessary::Notifications::Importance::Default;
    bool CanBypassDnd = false;
    bool CanShowBadge = false;
    bool EnableLights = false;
    bool EnableVibration = false;
};

struct Notification {
    std::string Title;
    std::string Text;
    eng::DateTime FireTime;  // local time, read against eng::Clock
    bool AutoCancel = false; // dismissed when tapped
    // Unset: the service's default icon.
    std::optional<std::string> SmallIcon;
    std::optional<std::string> LargeIcon;
};

class INotificationPackage {
public:
    virtual ~INotificationPackage() = default;
    // Registers (or updates) a channel; notifications name the channel they go to.
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // Schedules notification on the channel; answers its id (positive).
    virtual int SendNotification(const Notification& notification, const std::string& channelId) = 0;
    // Removes every notification the game has shown that is still in the tray.
    virtual void CancelAllDisplayedNotifications() = 0;
    // Forgets every notification that has not fired yet.
    virtual void CancelAllScheduledNotifications() = 0;
};

// Keeps what it is asked in memory. Nothing fires by itself: FireDue plays the device.
class RecordingNotificationPackage final : public INotificationPackage {
public:
    struct Sent {
        int id = 0;
        Notification notification;
        std::string channelId;
    };

    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const Notification& notification, const std::string& channelId) override;
    void CancelAllDisplayedNotifications() override;
    void CancelAllScheduledNotifications() override;

    // Moves every scheduled notification whose fire time is at or before now to the tray.
    void FireDue(const eng::DateTime& now);

    std::vector<NotificationChannel> channels;
    std::vector<Sent> sent;      // every notification sent, in order
    std::vector<Sent> scheduled; // not fired yet
    std::vector<Sent> displayed; // in the tray
    // The package calls in order: "RegisterChannel", "Send", "CancelDisplayed", "CancelScheduled".
    std::vector<std::string> calls;

private:
    int nextId_ = 1;
};

class INotificationHandler {
public:
    virtual ~INotificationHandler() = default;
    // Schedules a notification for time; answers its id as text. Empty icon names leave
    // that icon to the service's default.
    virtual std::string SendNotification(const std::string& title, const std::string& message,
                                         const eng::DateTime& time, const std::string& smallIcon,
                                         const std::string& largeIcon) = 0;
    // Removes the displayed notifications, then the scheduled ones.
    virtual void CancelAllNotifications() = 0;
};

namespace Handlers {

// The handler of the game's notifications. Registers its one channel when created.
class Android final : public INotificationHandler {
public:
    static constexpr const char* kChannelId = "notifications";
    // The channel: id "notifications", name and description "Notifications", default
    // importance, no do-not-disturb bypass, badge, lights or vibration.
    static NotificationChannel Channel();

    explicit Android(std::shared_ptr<INotificationPackage> package);

    std::string SendNotification(const std::string& title, const std::string& message,
                                 const eng::DateTime& time, const std::string& smallIcon,
                                 const std::string& largeIcon) override;
    void CancelAllNotifications() override;
    void ClearDisplayedNotifications();
    void ClearScheduledNotifications();

    INotificationPackage& Package() const { return *package_; }

private:
    std::shared_ptr<INotificationPackage> package_;
};

} // namespace Handlers

class NotificationsManager {
public:
    // Forwards to the handler; its id, or "" when there is no handler.
    static std::string SendNotification(const std::string& title, const std::string& message,
                                        const eng::DateTime& time, const std::string& smallIcon,
                                        const std::string& largeIcon);
    // Forwards when there is a handler.
    static void CancelAllNotifications();

    // The handler, made on first use (Handlers::Android over a recording package unless
    // UsePackage chose another); nullptr after UseHandler(nullptr).
    static INotificationHandler* Handler();
    // Replaces the handler (null: none, so sending answers "").
    static void UseHandler(std::shared_ptr<INotificationHandler> handler);
    // Replaces the handler with Handlers::Android over package.
    static void UsePackage(std::shared_ptr<INotificationPackage> package);
    // Forgets the handler; the next use makes the default one again.
    static void ResetForTests();

private:
    static std::shared_ptr<INotificationHandler> _handler;
    static bool created_;
};

} // namespace Tessary::Notifications
