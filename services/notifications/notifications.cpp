/*
 * Carries reminders from a static facade through a handler to a package, and supplies an in-memory
 * package that only records what it is asked. A send packs plain strings into a Notification,
 * hands it to the package on one fixed channel and brings the package's id back as text. The
 * handler registers that channel in its constructor, so it is known before the first send. The
 * facade's handler is shared static state without locking, created on first use unless one was
 * installed before.
 */
#include "services/notifications/notifications.h"

#include <algorithm>
#include <cassert>

namespace Tessary::Notifications {

// RecordingNotificationPackage ------------------------------------------------

void RecordingNotificationPackage::RegisterNotificationChannel(const NotificationChannel& channel) {
    calls.push_back("RegisterChannel");
    for (auto& c : channels) {
        if (c.Id == channel.Id) {
            // Replacing in place keeps one entry per Id and its position; the call is logged
            // either way.
            c = channel;
            return;
        }
    }
    channels.push_back(channel);
}

int RecordingNotificationPackage::SendNotification(const Notification& notification,
                                                   const std::string& channelId) {
    calls.push_back("Send");
    Sent s{nextId_++, notification, channelId};
    sent.push_back(s);
    scheduled.push_back(std::move(s));
    // The id is read from the copy in sent because s has been moved into scheduled.
    return sent.back().id;
}

void RecordingNotificationPackage::CancelAllDisplayedNotifications() {
    calls.push_back("CancelDisplayed");
    displayed.clear();
}

void RecordingNotificationPackage::CancelAllScheduledNotifications() {
    calls.push_back("CancelScheduled");
    scheduled.clear();
}

// Partitioning puts what is not yet due in front and leaves the due ones as the tail. With now at
// 10 and fire times 5, 12, 10, the order becomes 12, 5, 10 and the last two are shown: equal times
// count as due, and they keep sending order, not time order. The tail must be copied to displayed
// before it is erased.
void RecordingNotificationPackage::FireDue(const eng::DateTime& now) {
    auto due = std::stable_partition(scheduled.begin(), scheduled.end(),
                                     [&](const Sent& s) { return now < s.notification.FireTime; });
    displayed.insert(displayed.end(), due, scheduled.end());
    scheduled.erase(due, scheduled.end());
}

// Handlers::Android ------------------------------------------------------------

namespace Handlers {

NotificationChannel Android::Channel() {
    NotificationChannel c;
    c.Id = kChannelId;
    c.Name = "Notifications";
    c.Description = "Notifications";
    c.Importance = Importance::Default;
    return c;
}

Android::Android(std::shared_ptr<INotificationPackage> package) : package_(std::move(package)) {
    assert(package_ && "Handlers::Android needs a package");
    // Where assert is compiled out, a null package is replaced by a recording one, so package_ can
    // be dereferenced everywhere without a check.
    if (!package_)
        package_ = std::make_shared<RecordingNotificationPackage>();
    package_->RegisterNotificationChannel(Channel());
}

std::string Android::SendNotification(const std::string& title, const std::string& message,
                                      const eng::DateTime& time, const std::string& smallIcon,
                                      const std::string& largeIcon) {
    Notification n;
    n.Title = title;
    n.Text = message;
    n.FireTime = time;
    n.AutoCancel = true;
    // An empty name must leave the optional unset, since an optional holding "" would count as an
    // icon given.
    if (!smallIcon.empty())
        n.SmallIcon = smallIcon;
    if (!largeIcon.empty())
        n.LargeIcon = largeIcon;
    return std::to_string(package_->SendNotification(n, kChannelId));
}

void Android::CancelAllNotifications() {
    ClearDisplayedNotifications();
    ClearScheduledNotifications();
}

void Android::ClearDisplayedNotifications() {
    package_->CancelAllDisplayedNotifications();
}
void Android::ClearScheduledNotifications() {
    package_->CancelAllScheduledNotifications();
}

} // namespace Handlers

// NotificationsManager ---------------------------------------------------------

std::shared_ptr<INotificationHandler> NotificationsManager::_handler;
// Tells "not made yet" from "deliberately none": after UseHandler(nullptr) this is true while
// _handler is null, so Handler() answers null instead of making the default.
bool NotificationsManager::created_ = false;

INotificationHandler* NotificationsManager::Handler() {
    if (!created_) {
        created_ = true;
        _handler = std::make_shared<Handlers::Android>(std::make_shared<RecordingNotificationPackage>());
    }
    return _handler.get();
}

void NotificationsManager::UseHandler(std::shared_ptr<INotificationHandler> handler) {
    created_ = true;
    _handler = std::move(handler);
}

// The new handler registers its channel on package at once. Nothing moves over from the previous
// handler, so reminders sent earlier stay with the old package.
void NotificationsManager::UsePackage(std::shared_ptr<INotificationPackage> package) {
    UseHandler(std::make_shared<Handlers::Android>(std::move(package)));
}

void NotificationsManager::ResetForTests() {
    // Both must be reset: with created_ left true, Handler() would keep returning null.
    created_ = false;
    _handler.reset();
}

std::string NotificationsManager::SendNotification(const std::string& title, const std::string& message,
                                                   const eng::DateTime& time, const std::string& smallIcon,
                                                   const std::string& largeIcon) {
    INotificationHandler* h = Handler();
    return h ? h->SendNotification(title, message, time, smallIcon, largeIcon) : std::string();
}

void NotificationsManager::CancelAllNotifications() {
    if (INotificationHandler* h = Handler())
        h->CancelAllNotifications();
}

} // namespace Tessary::Notifications
