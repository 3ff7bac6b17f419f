/*
 * Checks that the analytics package turns each call into the right record, in a file and in
 * memory. One table pairs calls on the IAnalyticsPackage interface with the records they must
 * produce, and both implementations are run through it. The file version is written in an inner
 * scope, then read back line by line and checked for its time stamp, user tag and key order. The
 * recording version must give the same records without a time. Since the user tag comes from
 * SetUserId, that call has to precede the table's events.
 */
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk_test_util.h"
#include "services/sdk/analytics_package.h"

using sdk::CurrencyKind;
using sdk::IAnalyticsPackage;
using sdk::Record;
using sdk::ValueMap;

namespace {

// The values passed with most of the events. They are part of the payload and separate from the
// "user" tag, which the package adds from SetUserId.
const ValueMap kUser = {{"UserID", "u-42"}};

struct EventCase {
    // Takes the interface, so one table can drive both the file package and the recording one.
    std::function<void(IAnalyticsPackage&)> call;
    Record expected; // the record without "user" and "time"
};

// Every standard event, and a custom one, with the record each must produce.
std::vector<EventCase> EventCases() {
    // Item events carry their own values, and the item id appears both here and among the
    // arguments. The lambdas capture a copy because they run after this function has returned.
    const ValueMap item = {{"UserID", "u-42"}, {"ItemId", "candies.red"}, {"IsPremium", false}};
    return {
        {[](IAnalyticsPackage& p) { p.GameStart(kUser); },
         {{"kind", "standard"}, {"name", "GameStart"}, {"values", kUser}}},
        {[](IAnalyticsPackage& p) { p.GameOver("u-42", kUser); },
         {{"kind", "standard"}, {"name", "GameOver"}, {"args", {{"levelName", "u-42"}}}, {"values", kUser}}},
        {[](IAnalyticsPackage& p) { p.LevelStart(3, kUser); },
         {{"kind", "standard"}, {"name", "LevelStart"}, {"args", {{"level", 3}}}, {"values", kUser}}},
        {[](IAnalyticsPackage& p) { p.LevelComplete(5, kUser); },
         {{"kind", "standard"}, {"name", "LevelComplete"}, {"args", {{"level", 5}}}, {"values", kUser}}},
        {[](IAnalyticsPackage& p) { p.LevelFail(6, kUser); },
         {{"kind", "standard"}, {"name", "LevelFail"}, {"args", {{"level", 6}}}, {"values", kUser}}},
        {[](IAnalyticsPackage& p) { p.StoreItemClick("bottles.tall", true, kUser); },
         {{"kind", "standard"},
          {"name", "StoreItemClick"},
          {"args", {{"itemId", "bottles.tall"}, {"isPremium", true}}},
          {"values", kUser}}},
        {[item](IAnalyticsPackage& p) {
             // The amount is a float but the record must read 0.1. Widening 0.1f directly to
             // double would print as 0.10000000149011612 and fail the text comparison, and the
             // same goes for the price 1.99f below. A whole amount must stay a floating number
             // too: 2.0, not 2.
             p.ItemAcquired(CurrencyKind::Soft, "candies.red", 0.1f, "Reward", item);
         },
         {{"kind", "standard"},
          {"name", "ItemAcquired"},
          {"args", {{"currency", "soft"}, {"itemId", "candies.red"}, {"amount", 0.1}, {"context", "Reward"}}},
          {"values", item}}},
        {[item](IAnalyticsPackage& p) { p.ItemSpent(CurrencyKind::Hard, "candies.red", 2.0f, "Shop", item); },
         {{"kind", "standard"},
          {"name", "ItemSpent"},
          {"args", {{"currency", "hard"}, {"itemId", "candies.red"}, {"amount", 2.0}, {"context", "Shop"}}},
          {"values", item}}},
        {[](IAnalyticsPackage& p) { p.AchievementStep("challenge.a", 2, kUser); },
         {{"kind", "standard"},
          {"name", "AchievementStep"},
          {"args", {{"achievementId", "challenge.a"}, {"step", 2}}},
          {"values", kUser}}},
        {[](IAnalyticsPackage& p) { p.AchievementUnlocked("challenge.a", kUser); },
         {{"kind", "standard"},
          {"name", "AchievementUnlocked"},
          {"args", {{"achievementId", "challenge.a"}}},
          {"values", kUser}}},
        {[](IAnalyticsPackage& p) { p.Transaction("pack.gems", "USD", 1.99f, kUser); },
         {{"kind", "standard"},
          {"name", "Transaction"},
          {"args", {{"itemId", "pack.gems"}, {"currency", "USD"}, {"price", 1.99}}},
          {"values", kUser}}},
        {[](IAnalyticsPackage& p) {
             // Custom events have no "args" key, only the caller's values. The next case passes
             // null for the values and still expects an empty object, so "values" is present
             // either way.
             p.CustomEvent("LevelCanceled", {{"UserID", "u-42"}, {"Level", 4}});
         },
         {{"kind", "custom"}, {"name", "LevelCanceled"}, {"values", {{"UserID", "u-42"}, {"Level", 4}}}}},
        {[](IAnalyticsPackage& p) { p.CustomEvent("Empty", nullptr); },
         {{"kind", "custom"}, {"name", "Empty"}, {"values", ValueMap::object()}}},
    };
}

// Works on a copy, so the caller's record keeps its time. The stamp differs from run to run and is
// checked by pattern instead.
Record WithoutTime(Record r) {
    r.erase("time");
    return r;
}

} // namespace

TEST(JsonlAnalyticsPackage, WritesOneStampedLinePerEventTaggedWithTheUser) {
    sdk_test::ScratchDir dir;
    const auto cases = EventCases();
    {
        // The package lives in an inner scope so that it is destroyed, and its file finished,
        // before the lines are read.
        sdk::JsonlAnalyticsPackage package(dir.Path());
        ASSERT_TRUE(package.Writer().IsOpen());
        EXPECT_EQ(package.Writer().Path(), dir.Path() / "analytics.jsonl");
        package.GameStart(kUser); // before SetUserId: tagged with ""
        package.SetUserId("u-42");
        for (const auto& c : cases)
            c.call(package);
    }
    const auto lines = sdk_test::ReadJsonLines(dir.Path() / "analytics.jsonl");
    // The two extra lines are the early GameStart and the SetUserId call, which is recorded as
    // well. The table's events therefore start at index 2.
    ASSERT_EQ(lines.size(), 2 + cases.size());
    // Matches a stamp with milliseconds, such as 2026-06-15 13:05:09.000.
    const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})");
    for (const auto& line : lines) {
        // The stamp must be the first key on the line, not merely present.
        ASSERT_EQ(line.begin().key(), "time");
        EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), stamp)) << line.dump();
    }
    EXPECT_EQ(lines[0]["user"], "");
    // The record of SetUserId already carries the new user, so the id takes effect before the line
    // is written.
    EXPECT_EQ(
        WithoutTime(lines[1]),
        (Record{
            {"user", "u-42"}, {"kind", "control"}, {"name", "SetUserId"}, {"args", {{"userId", "u-42"}}}}));
    for (size_t k = 0; k < cases.size(); ++k) {
        Record expected = {{"user", "u-42"}};
        // update appends the case's keys after "user", which gives the expected order: user, kind,
        // name, then args and values.
        expected.update(cases[k].expected);
        EXPECT_EQ(WithoutTime(lines[2 + k]).dump(), expected.dump()); // dump: key order counts too
    }
}

TEST(RecordingAnalyticsPackage, RecordsWhatTheFileWouldHoldAndTracksInitialisation) {
    sdk::RecordingAnalyticsPackage fake;
    EXPECT_FALSE(fake.IsInitialized());
    fake.InitializeOnStartup();
    EXPECT_FALSE(fake.IsInitialized()); // both start-up controls are needed
    fake.ResumeInitialization();
    EXPECT_TRUE(fake.IsInitialized());
    fake.SetUserId("u-42");
    EXPECT_EQ(fake.UserId(), "u-42");
    // Drops the control records made so far but keeps the user id: the counts below include the
    // table's events only, and those are still tagged u-42.
    fake.Clear();

    const auto cases = EventCases();
    for (const auto& c : cases)
        c.call(fake);
    const auto records = fake.Records();
    ASSERT_EQ(records.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        Record expected = {{"user", "u-42"}};
        expected.update(cases[k].expected);
        // Compared as it is, with no time to strip, because the recording package does not stamp
        // its records.
        EXPECT_EQ(records[k].dump(), expected.dump());
    }
    ASSERT_EQ(fake.Named("LevelStart").size(), 1u);
    EXPECT_EQ(fake.Named("LevelStart")[0]["args"]["level"], 3);
}
