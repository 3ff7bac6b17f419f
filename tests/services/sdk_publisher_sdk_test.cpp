/*
 * Runs one table of publisher calls through two implementations of the same interface: one writes
 * to a log file, the other records in memory. Each case pairs a call with the record it must
 * produce, and both tests compare dumped text, so key order matters as well as values. The
 * file-backed lines also carry a leading "time", which is checked and removed before comparing.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk_test_util.h"
#include "services/sdk/publisher_sdk.h"

using sdk::IPublisherAnalytics;
using sdk::Record;

namespace {

const nlohmann::ordered_json kMission = {{"missionType", "level"}, {"missionName", "Customer_Bear"}};

// The call takes the interface, so the same case can drive either implementation.
struct CallCase {
    std::function<void(IPublisherAnalytics&)> call;
    Record expected; // without "time"
};

std::vector<CallCase> CallCases() {
    // Captured by value in the lambda below, which outlives this function.
    const nlohmann::ordered_json mini = {
        {"missionID", 3}, {"miniMissionID", 1}, {"miniMissionName", "Bottles"}};
    return {
        {[mini](IPublisherAnalytics& p) {
             // With both flags false the record has no "args"; the next case sets one flag, and
             // then both are written. That case also shows null values becoming an empty object.
             p.LogEvent(sdk::kGameEventTargets, "miniLevelStarted", mini, false, false);
         },
         {{"kind", "event"}, {"name", "miniLevelStarted"}, {"targets", 4}, {"values", mini}}},
        {[](IPublisherAnalytics& p) { p.LogEvent(1, "sdkTimer", nullptr, true, false); },
         {{"kind", "event"},
          {"name", "sdkTimer"},
          {"targets", 1},
          {"args", {{"timed", true}, {"internal", false}}},
          {"values", nlohmann::ordered_json::object()}}},
        {[](IPublisherAnalytics& p) { p.LevelUp(1, kMission); },
         {{"kind", "progression"}, {"name", "LevelUp"}, {"args", {{"level", 1}}}, {"values", kMission}}},
        {[](IPublisherAnalytics& p) {
             // Works on a copy, as kMission is shared and const; the added key goes last, as the
             // expected record has it.
             auto started = kMission;
             started["missionStartedType"] = "new";
             p.MissionStarted(1, started);
         },
         {{"kind", "progression"},
          {"name", "MissionStarted"},
          {"args", {{"missionId", 1}}},
          {"values",
           {{"missionType", "level"}, {"missionName", "Customer_Bear"}, {"missionStartedType", "new"}}}}},
        {[](IPublisherAnalytics& p) { p.MissionComplete(kMission); },
         {{"kind", "progression"}, {"name", "MissionComplete"}, {"values", kMission}}},
        {[](IPublisherAnalytics& p) { p.MissionFailed(kMission); },
         {{"kind", "progression"}, {"name", "MissionFailed"}, {"values", kMission}}},
    };
}

} // namespace

TEST(PublisherAnalytics, WritesEveryCallToPublisherJsonlInCallOrder) {
    sdk_test::ScratchDir dir;
    const auto cases = CallCases();
    {
        auto log = sdk::OpenPublisherLog(dir.Path());
        ASSERT_TRUE(log->IsOpen());
        sdk::PublisherAnalytics analytics(log);
        for (const auto& c : cases)
            c.call(analytics);
        // Another half of the SDK shares the log; its lines interleave in call order.
        log->Emit(sdk::MakePublisherRecord("ad", "ShowInterstitial", std::nullopt, {{"location", "Stage"}},
                                           nullptr));
        // Repeating the first call after the direct Emit shows that the analytics object keeps
        // appending to the shared log.
        cases[0].call(analytics);
    }
    const auto lines = sdk_test::ReadJsonLines(dir.Path() / "publisher.jsonl");
    ASSERT_EQ(lines.size(), cases.size() + 2);
    for (size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(lines[k].begin().key(), "time");
        Record line = lines[k];
        line.erase("time");
        EXPECT_EQ(line.dump(), cases[k].expected.dump()); // dump: key order counts too
    }
    EXPECT_EQ(lines[cases.size()]["name"], "ShowInterstitial");
    EXPECT_EQ(lines[cases.size()]["args"]["location"], "Stage");
    EXPECT_EQ(lines[cases.size() + 1]["name"], "miniLevelStarted");
}

TEST(RecordingPublisherAnalytics, RecordsTheSameRecordsAndCanShareItsSink) {
    sdk::RecordingPublisherAnalytics fake;
    const auto cases = CallCases();
    for (const auto& c : cases)
        c.call(fake);
    const auto records = fake.Records();
    ASSERT_EQ(records.size(), cases.size());
    // Recorded entries have no "time", so they compare without any erasing.
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(records[k].dump(), cases[k].expected.dump());
    EXPECT_EQ(fake.Named("LevelUp").size(), 1u);

    // Built on the first fake's sink, so both see one list: a call on the second adds to the
    // first's records, and clearing the first empties the second.
    sdk::RecordingPublisherAnalytics second(fake.Sink());
    second.MissionFailed(nullptr);
    EXPECT_EQ(fake.Records().size(), cases.size() + 1);
    fake.Clear();
    EXPECT_TRUE(second.Records().empty());
}
