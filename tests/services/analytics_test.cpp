/*
 * Drives the analytics entry points and the crash breadcrumbs against recording fakes, then reads
 * back what each one received. A single call can end up in the analytics package, the publisher
 * SDK and a breadcrumb, and the switches tested here cut off some of these routes and not others.
 * The second half adds a crash report controller to the world and checks which log, scene and
 * focus events it turns into breadcrumbs. Records pile up within a test, so counts include earlier
 * steps unless the recorder was cleared.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/prefs/prefs.h"
#include "services/crash/crash_report_controller.h"
#include "support/game_world.h"
#include "template/save/save_data.h"

using namespace Tessary::HyperCasual;
using Tessary::Analytics::AnalyticsHandler;
using Tessary::HyperCasual::Glacimel::OrderManager;
using testing_support::GameWorld;

namespace {
class AnalyticsTest : public GameWorld {
protected:
    std::vector<std::string> PublisherNames() {
        std::vector<std::string> out;
        // Adds the level in brackets when a record's arguments have one, so a LevelUp to 1 becomes
        // LevelUp(1) and a mission record stays a bare name.
        for (const auto& r : publisher().Records()) out.push_back(r["name"].get<std::string>() + (r.contains("args") && r["args"].contains("level") ? "(" + r["args"]["level"].dump() + ")" : std::string()));
        return out;
    }
};
} // namespace

TEST_F(AnalyticsTest, PriorityOnlyKeepsJustTheLevelAndSessionEvents) {
    AnalyticsManager::PriorityOnly = true;
    // Coin changes, the daily claim and item selection are all dropped with the switch on,
    // breadcrumbs included; the level events below still leave both an event and a breadcrumb.
    Currency::ChangeCoin(10);
    AnalyticsManager::ClaimDaily();
    Items::SetSelected("truck.skin", "truck.skin.pink");
    EXPECT_TRUE(analytics().Records().empty());
    EXPECT_TRUE(Crumbs().empty());

    AnalyticsManager::LevelStarted();
    AnalyticsManager::LevelCompleted();
    EXPECT_EQ(analytics().Named("LevelStart").size(), 1u);
    EXPECT_EQ(analytics().Named("LevelComplete").size(), 1u);
    EXPECT_TRUE(HasCrumb("AnalyticsManager:: LevelStarted - MissionStarted"));
    EXPECT_TRUE(HasCrumb("AnalyticsManager:: LevelCompleted - MissionComplete"));
}

TEST_F(AnalyticsTest, WithTheSwitchOffOnlyThePublisherProgressionIsSent) {
    AnalyticsHandler::SetIsOn(false);
    // Set after the switch is off, so the id must be held back as well; the publisher's mission
    // start goes by a separate route that the switch doesn't touch.
    AnalyticsHandler::SetUser("u-off");
    AnalyticsManager::Loaded();
    AnalyticsManager::LevelStarted();
    Currency::ChangeCoin(-3);
    EXPECT_TRUE(analytics().Records().empty());
    EXPECT_EQ(analytics().UserId(), "") << "not even the user id reaches the package";
    EXPECT_EQ(publisher().Named("MissionStarted").size(), 1u);
}

TEST_F(AnalyticsTest, LevelEventsGoInTheirFixedOrder) {
    AnalyticsManager::LevelStarted();
    EXPECT_EQ(PublisherNames(), (std::vector<std::string>{"LevelUp(1)", "MissionStarted"}));
    auto started = publisher().Named("MissionStarted")[0];
    EXPECT_EQ(started["args"]["missionId"], 1);
    EXPECT_EQ(started["values"]["missionType"], "level");
    EXPECT_EQ(started["values"]["missionStartedType"], "new");
    // With no order prefab set by the test, the publisher gets an empty mission name while the
    // breadcrumb spells the same absence as NULL.
    EXPECT_EQ(started["values"]["missionName"], "");
    EXPECT_EQ(crash().Breadcrumbs().back().attributes.at("missionName"), "NULL");

    publisher().Clear();
    // At level 5 a start sends no LevelUp; completing sends the mission record first and then
    // LevelUp with the next level, 6. The LevelComplete event still carries 5, the level just
    // finished.
    eng::PlayerPrefs::SetInt("AnalyticsLevel", 5);
    OrderManager::Prefab = eng::PrefabRef("Cowboy");
    AnalyticsManager::LevelStarted();
    AnalyticsManager::LevelCompleted();
    EXPECT_EQ(PublisherNames(), (std::vector<std::string>{"MissionStarted", "MissionComplete", "LevelUp(6)"}));
    EXPECT_EQ(analytics().Named("LevelComplete")[0]["args"]["level"], 5);
    EXPECT_EQ(publisher().Named("MissionComplete")[0]["values"]["missionName"], "Cowboy");
}

TEST_F(AnalyticsTest, CustomEventsNeverOverwriteTheUserId) {
    AnalyticsHandler::SetUser("real-id");
    Tessary::Analytics::Values data = Tessary::Analytics::Values::object();
    // A caller's own UserID must lose to the one from SetUser, while other keys pass through
    // untouched.
    data["UserID"] = "forged";
    data["Extra"] = 3;
    AnalyticsHandler::CustomEvent("Probe", data);
    auto r = analytics().Named("Probe");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["values"]["UserID"], "real-id");
    EXPECT_EQ(r[0]["values"]["Extra"], 3);
}

TEST_F(AnalyticsTest, ItemAndCurrencyChangesPickTheirEventBySign) {
    struct Case {
        int amount;
        const char* event;
        const char* crumb;
    };
    // The sign picks both the event and the breadcrumb text: +4 is a gain, -2 a spend. Gems,
    // further down, go out as a resource event instead.
    for (const Case& c : {Case{4, "ItemAcquired", "AnalyticsManager:: ChangeItem / GainItem"},
                          Case{-2, "ItemSpent", "AnalyticsManager:: ChangeItem / SpendItem"}}) {
        AnalyticsManager::ChangeItem("candies.bear", c.amount, "Store");
        auto r = analytics().Named(c.event);
        ASSERT_EQ(r.size(), 1u) << c.event;
        EXPECT_EQ(r[0]["args"]["context"], "Store");
        EXPECT_EQ(r[0]["values"]["ItemType"], "Items");
        EXPECT_TRUE(HasCrumb(c.crumb));
    }
    AnalyticsManager::ChangedGems(3);
    EXPECT_EQ(analytics().Named("AddResource")[0]["values"]["ItemId"], "Gems");
    EXPECT_TRUE(HasCrumb("AnalyticsManager:: ChangedGems / AddResourceEvent"));
}

// ---------------------------------------------------------------- breadcrumbs

namespace {
class Breadcrumbs : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        eng::GameObject::Create("CrashReportController")->AddComponent<CrashReportController>();
        // Clearing after the controller is added keeps anything left by its start-up out of the
        // counts.
        crash().Clear();
    }
};
} // namespace

TEST_F(Breadcrumbs, MessagesCarryATwelveHourTimeAndTheText) {
    // The world clock stands at 13:05:09.
    EXPECT_EQ(CrashReportController::BreadcrumbMessage("AnalyticsManager:: LevelCanceled"),
              "Breadcrumb:: [01:05:09.000 PM] AnalyticsManager:: LevelCanceled");
    CrashReportController::Instance()->SendBreadcrumbs("X:: y", {{"k", "v"}});
    auto b = crash().Breadcrumbs();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].level, sdk::BreadcrumbLevel::Info);
    EXPECT_EQ(b[0].attributes.at("k"), "v");
    EXPECT_EQ(crash().ReportAttributes().at("test_attributes"), "999999");
}

TEST_F(Breadcrumbs, LogMessagesLeaveCrumbsByTypeAndThread) {
    eng::Debug::Log("plain");
    eng::Debug::LogWarning("careful");
    EXPECT_TRUE(crash().Breadcrumbs().empty());

    // Only the threaded hook sees a message logged off the main thread, hence one crumb. Joining
    // first makes sure the worker has finished logging before the count.
    std::thread worker([] { eng::Debug::LogError("worker failed"); });
    worker.join();
    auto afterWorker = crash().Breadcrumbs();
    ASSERT_EQ(afterWorker.size(), 1u);
    EXPECT_EQ(afterWorker[0].attributes.at("condition"), "worker failed");
    EXPECT_EQ(afterWorker[0].attributes.at("type"), "Error");

    crash().Clear();
    eng::Debug::LogException("boom");
    EXPECT_EQ(crash().Breadcrumbs().size(), 2u) << "an exception on the main thread reaches both hooks";
    eng::Debug::LogError("main error");
    EXPECT_EQ(crash().Breadcrumbs().size(), 3u) << "an error on the main thread only reaches the threaded hook";
}

TEST_F(Breadcrumbs, SceneAndApplicationEventsLeaveCrumbs) {
    eng::SceneManager::RegisterBuildScene(1, "Intro", [](eng::Scene) {});
    auto op = eng::SceneManager::LoadSceneAsync(1);
    // The load is asynchronous and gets a step to finish in; unloading gets its own step for the
    // same reason.
    eng::Engine::Step();
    eng::SceneManager::UnloadSceneAsync(1);
    eng::Engine::Step();
    // One focus change leaves two crumbs, because two separate hooks report it.
    eng::Engine::SendFocus(false);
    EXPECT_TRUE(HasCrumb("CrashReportController:: sceneLoaded scene = Intro -> mode = Additive"));
    EXPECT_TRUE(HasCrumb("CrashReportController:: sceneUnloaded scene = Intro"));
    EXPECT_TRUE(HasCrumb("CrashReportController:: OnApplicationFocus { hasFocus = False}"));
    EXPECT_TRUE(HasCrumb("CrashReportController:: focusChanged { hasFocus = False}"));
}
