// The notification handler and facade, over the recording package.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "services/notifications/notifications.h"

using namespace Tessary::Notifications;

namespace {

// Fire times in these tests are offsets from this fixed instant, so they come out the same on each
// run whatever the wall clock says.
const eng::DateTime kNow{2026, 6, 15, 13, 5, 9, 0, 0};
// Goes through epoch seconds, so an offset carries over into minutes, hours and days:
// Later(3600.0) is 14:05:09 on the same day.
eng::DateTime Later(double seconds) {
    return eng::DateTime::FromEpochSeconds(kNow.ToEpochSeconds() + seconds);
}

class NotificationsTest : public ::testing::Test {
protected:
    // The manager is reached through static calls, so a handler set by one test would outlive the
    // fixture and change what the next one sees.
    void TearDown() override { NotificationsManager::ResetForTests(); }
    // Shared between the handler, which writes to it, and the test, which reads the recorded lists
    // back. Each test gets a new fixture and so a new package.
    std::shared_ptr<RecordingNotificationPackage> package = std::make_shared<RecordingNotificationPackage>();
};

TEST_F(NotificationsTest, HandlerRegistersItsOneChannelWhenCreated) {
    Handlers::Android android(package);
    // Constructing the handler is enough; nothing has been sent yet.
    ASSERT_EQ(package->channels.size(), 1u);
    const NotificationChannel& c = package->channels[0];
    EXPECT_EQ(c.Id, "notifications");
    EXPECT_EQ(c.Name, "Notifications");
    EXPECT_EQ(c.Description, "Notifications");
    // Compared as a number, which pins the value itself and not the enumerator's name.
    EXPECT_EQ(static_cast<int>(c.Importance), 3);
    EXPECT_FALSE(c.CanBypassDnd);
    EXPECT_FALSE(c.CanShowBadge);
    EXPECT_FALSE(c.EnableLights);
    EXPECT_FALSE(c.EnableVibration);
}

TEST_F(NotificationsTest, SendBuildsTheNotificationAndAnswersItsIdAsText) {
    Handlers::Android android(package);
    const std::string first = android.SendNotification("Come back!", "Your truck misses you", Later(3600.0),
                                                       "icon_small", "icon_large");
    const std::string second =
        android.SendNotification("Hi", "Again", Later(7200.0), "icon_small", "icon_large");
    // Ids count up from 1 for a new package and come back as decimal text.
    EXPECT_EQ(first, "1");
    EXPECT_EQ(second, "2");
    ASSERT_EQ(package->sent.size(), 2u);
    const auto& s = package->sent[0];
    EXPECT_EQ(s.channelId, "notifications");
    EXPECT_EQ(s.notification.Title, "Come back!");
    EXPECT_EQ(s.notification.Text, "Your truck misses you");
    EXPECT_EQ(s.notification.FireTime, Later(3600.0));
    EXPECT_TRUE(s.notification.AutoCancel);
    // Compared with a filled optional, so an icon left unset fails as well as a wrong name.
    EXPECT_EQ(s.notification.SmallIcon, std::optional<std::string>("icon_small"));
    EXPECT_EQ(s.notification.LargeIcon, std::optional<std::string>("icon_large"));
}

// An empty name must become an unset optional, not an optional holding empty text. The case with
// both icons set is covered by the test above.
TEST_F(NotificationsTest, EmptyIconNamesLeaveTheIconsUnset) {
    struct Case {
        const char* small;
        const char* large;
        bool smallSet, largeSet;
    };
    const Case cases[] = {
        {"", "", false, false}, {"icon_small", "", true, false}, {"", "icon_large", false, true}};
    Handlers::Android android(package);
    for (const Case& c : cases) {
        package->sent.clear();
        android.SendNotification("T", "M", Later(60.0), c.small, c.large);
        // The list is emptied at the top of each pass, so index 0 is this case's notification.
        ASSERT_EQ(package->sent.size(), 1u);
        EXPECT_EQ(package->sent[0].notification.SmallIcon.has_value(), c.smallSet)
            << c.small << "|" << c.large;
        EXPECT_EQ(package->sent[0].notification.LargeIcon.has_value(), c.largeSet)
            << c.small << "|" << c.large;
    }
}

TEST_F(NotificationsTest, CancelAllClearsTheTrayThenTheSchedule) {
    Handlers::Android android(package);
    android.SendNotification("Shown", "already", Later(10.0), "", "");
    android.SendNotification("Pending", "later", Later(1000.0), "", "");
    package->FireDue(Later(20.0));
    // Firing up to 20 seconds shows the notification due at 10 and leaves the one due at 1000
    // scheduled, so the cancel below has one of each kind to remove.
    ASSERT_EQ(package->displayed.size(), 1u);
    ASSERT_EQ(package->scheduled.size(), 1u);

    package->calls.clear();
    android.CancelAllNotifications();
    EXPECT_TRUE(package->displayed.empty()) << "a notification already in the tray stays";
    EXPECT_TRUE(package->scheduled.empty());
    // The call log was emptied just before the cancel, so it holds these two calls alone, and
    // their order matters.
    EXPECT_EQ(package->calls, (std::vector<std::string>{"CancelDisplayed", "CancelScheduled"}));
}

TEST_F(NotificationsTest, ManagerForwardsToItsHandler) {
    NotificationsManager::UsePackage(package);
    EXPECT_EQ(NotificationsManager::SendNotification("T", "M", Later(5.0), "icon_small", "icon_large"), "1");
    NotificationsManager::CancelAllNotifications();
    // The last recorded call shows that the cancel reached the package through the manager.
    EXPECT_EQ(package->calls.back(), "CancelScheduled");
    EXPECT_TRUE(package->scheduled.empty());
}

TEST_F(NotificationsTest, WithoutAHandlerSendingAnswersEmptyAndCancellingDoesNothing) {
    // An explicit null is kept as the choice of having no handler: Handler() below still answers
    // null and does not make the default one.
    NotificationsManager::UseHandler(nullptr);
    EXPECT_EQ(NotificationsManager::SendNotification("T", "M", Later(5.0), "", ""), "");
    NotificationsManager::CancelAllNotifications();
    EXPECT_EQ(NotificationsManager::Handler(), nullptr);
}

TEST_F(NotificationsTest, TheDefaultHandlerIsMadeOnceOnFirstUse) {
    INotificationHandler* h = NotificationsManager::Handler();
    ASSERT_NE(h, nullptr);
    // The same pointer on the second call shows that the handler is kept and not built again.
    EXPECT_EQ(NotificationsManager::Handler(), h);
    EXPECT_EQ(NotificationsManager::SendNotification("T", "M", Later(5.0), "", ""), "1");
}

} // namespace
