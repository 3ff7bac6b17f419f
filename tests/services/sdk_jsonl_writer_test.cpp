/*
 * Exercises the JSON-lines log against real files in scratch folders, along with its timestamp and
 * float formatting. Most writer tests emit records and read the file back, as raw text where exact
 * bytes matter and as parsed lines elsewhere. The two readers differ: sdk_test::ReadJsonLines
 * fails the test on a line that does not parse, while sdk::ReadJsonl is itself under test and
 * skips such lines. One test aborts a child process, and another changes process-wide limits,
 * which it must restore before its checks.
 */
#include <csignal>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "sdk_test_util.h"
#include "services/sdk/jsonl_writer.h"
#include "services/sdk/local_time.h"

using sdk::JsonlWriter;
using sdk::Record;

namespace {

// A local wall-clock instant, built through mktime so the test holds in any time zone.
std::chrono::system_clock::time_point LocalInstant(int y, int mo, int d, int h, int mi, int s, int ms) {
    // tm counts years from 1900 and months from 0, so 2026-03 is stored as 126 and 2.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving applies; a fixed 0 or 1 could
    // shift the hour in some zones.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(ms);
}

} // namespace

TEST(LocalTimestamp, PadsEveryFieldAndTruncatesMilliseconds) {
    EXPECT_EQ(sdk::FormatLocalTimestamp(LocalInstant(2026, 3, 4, 5, 6, 7, 9)), "2026-03-04 05:06:07.009");
    EXPECT_EQ(sdk::FormatLocalTimestamp(LocalInstant(2026, 12, 23, 13, 59, 0, 0)), "2026-12-23 13:59:00.000");
    // 999.9 ms must not round up into the next second.
    EXPECT_EQ(sdk::FormatLocalTimestamp(LocalInstant(2026, 12, 31, 23, 59, 59, 999) +
                                        std::chrono::microseconds(900)),
              "2026-12-31 23:59:59.999");
}

TEST(JsonlWriter, StampsEachLineFirstAndKeepsTheRecordsKeyOrder) {
    sdk_test::ScratchDir dir;
    const auto instant = LocalInstant(2026, 12, 23, 1, 59, 0, 123);
    // The "nested" folder does not exist yet, so opening also has to create it. The fixed clock
    // makes the whole line predictable.
    JsonlWriter writer(dir.Path() / "nested" / "log.jsonl", {.now = [instant] { return instant; }});
    ASSERT_TRUE(writer.IsOpen());
    // The caller's "time" is dropped in favour of the stamp. Neither "zeta" before "alpha" nor "b"
    // before "a" is alphabetical, so sorted keys would fail the comparison.
    EXPECT_TRUE(writer.Emit({{"zeta", 1}, {"alpha", {{"b", 2}, {"a", 1}}}, {"time", "caller's"}}));
    EXPECT_TRUE(writer.Emit(nullptr));
    EXPECT_EQ(sdk_test::ReadText(writer.Path()),
              "{\"time\":\"2026-12-23 01:59:00.123\",\"zeta\":1,\"alpha\":{\"b\":2,\"a\":1}}\n"
              "{\"time\":\"2026-12-23 01:59:00.123\"}\n");
}

TEST(JsonlWriter, AppendsToAnExistingFileAndSharesItWithOtherWriters) {
    sdk_test::ScratchDir dir;
    const auto file = dir.Path() / "log.jsonl";
    { JsonlWriter(file).Emit({{"n", 0}}); }
    JsonlWriter a(file);
    JsonlWriter b(file);
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Even threads use one writer and odd threads the other, so this covers both four threads
        // sharing a writer and two writers sharing a file.
        threads.emplace_back([&, t] {
            JsonlWriter& w = t % 2 == 0 ? a : b;
            for (int i = 0; i < kEach; ++i)
                w.Emit({{"t", t}, {"i", i}, {"pad", std::string(300, 'p')}});
        });
    }
    for (auto& t : threads)
        t.join();
    const auto lines = sdk_test::ReadJsonLines(file); // every line parses: none interleaved
    // The one earlier line plus 8 * 200 makes 1601; a second open that truncated the file would
    // lose the first.
    ASSERT_EQ(lines.size(), static_cast<size_t>(1 + kThreads * kEach));
    EXPECT_EQ(lines[0]["n"], 0);
    // The set folds duplicates, so 1600 distinct pairs mean that no record was lost or written
    // twice.
    std::set<std::pair<int, int>> seen;
    for (size_t k = 1; k < lines.size(); ++k)
        seen.insert({lines[k]["t"].get<int>(), lines[k]["i"].get<int>()});
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(JsonlWriter, InvalidUtf8IsReplacedNotThrown) {
    sdk_test::ScratchDir dir;
    JsonlWriter writer(dir.Path() / "log.jsonl");
    // Each bad byte becomes its own U+FFFD (ef bf bd), hence two in the text. The key is invalid
    // too, and must not make Emit throw.
    EXPECT_TRUE(writer.Emit({{"text", std::string("ok \xff\xfe end")}, {"k\xc3", "v"}}));
    const auto lines = sdk_test::ReadJsonLines(writer.Path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["text"], "ok \xef\xbf\xbd\xef\xbf\xbd end");
}

TEST(JsonlWriter, ALineSurvivesACrashRightAfterTheCall) {
    sdk_test::ScratchDir dir;
    const auto file = dir.Path() / "log.jsonl";
    // The statement runs in a child process; abort skips the child's destructors, so the scratch
    // folder is still there for the parent to read.
    EXPECT_EXIT(
        {
            JsonlWriter writer(file);
            writer.Emit({{"name", "LevelStart"}});
            std::abort(); // no destructor, no flush at exit
        },
        testing::KilledBySignal(SIGABRT), "");
    const auto lines = sdk_test::ReadJsonLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "LevelStart");
}

TEST(JsonlWriter, AnUnopenablePathStaysClosedAndRefusesWrites) {
    sdk_test::ScratchDir dir;
    std::ofstream(dir.Path() / "file") << "x";
    JsonlWriter writer(dir.Path() / "file" / "log.jsonl"); // a regular file is in the way
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Emit({{"a", 1}}));
}

// The file stays near its size limit: the older part moves to "<file>.1", one file kept.
TEST(JsonlWriter, RotatesAtItsSizeKeepingOneOlderFile) {
    sdk_test::ScratchDir dir;
    const auto file = dir.Path() / "log.jsonl";
    // A line here takes 90 to 92 bytes, so about 21 fit in 2000, and 300 of them (some 27 kB)
    // force many rotations.
    JsonlWriter w(file, {.maxBytes = 2000});
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(w.Emit({{"i", i}, {"pad", std::string(40, 'p')}}));
    EXPECT_LE(std::filesystem::file_size(file), 2000u);
    EXPECT_LE(std::filesystem::file_size(file.string() + ".1"), 2000u);
    // Exactly the log and its ".1" remain, so repeated rotation must replace the older file
    // instead of adding more.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
    const auto records = sdk::ReadJsonl(file, true);
    ASSERT_GT(records.size(), 20u);
    // The records must be an unbroken run ending at 299: if 30 came back, they would be 270 to
    // 299.
    for (size_t k = 0; k < records.size(); ++k)
        EXPECT_EQ(records[k]["i"], 300 - static_cast<int>(records.size()) + static_cast<int>(k)) << "newest, in order";
}

// A disk that fills mid-line (here a file-size limit, which cuts the write the same way)
// leaves no half line behind; the next line after space is back lands whole.
TEST(JsonlWriter, AWriteCutShortIsTakenBackOffTheFile) {
    sdk_test::ScratchDir dir;
    const auto file = dir.Path() / "log.jsonl";
    JsonlWriter w(file);
    ASSERT_TRUE(w.Emit({{"n", 1}}));
    const auto size = std::filesystem::file_size(file);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ kills the process; when it is ignored, the write past the limit returns
    // an error that the writer can handle.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, so it can be raised again without privileges.
    rlimit tight = old;
    tight.rlim_cur = size + 40;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is only stored here, because the limit covers the whole process and has to be
    // lifted before anything is checked.
    const bool written = w.Emit({{"n", 2}, {"pad", std::string(300, 'p')}});
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(std::filesystem::file_size(file), size) << "the 40 bytes that fit were taken back";
    ASSERT_TRUE(w.Emit({{"n", 3}}));
    const auto lines = sdk_test::ReadJsonLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["n"], 3);
}

TEST(ReadJsonl, SkipsALineCutShortAndLinesThatAreNotObjects) {
    sdk_test::ScratchDir dir;
    const auto file = dir.Path() / "log.jsonl";
    // "[2]" is valid JSON but not an object, and the last line stops mid-key without a newline, so
    // only the first and fourth lines count.
    std::ofstream(file) << "{\"n\":1}\nnot json\n[2]\n{\"n\":2}\n{\"n\":3,\"cut";
    const auto records = sdk::ReadJsonl(file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["n"], 1);
    EXPECT_EQ(records[1]["n"], 2);
    EXPECT_TRUE(sdk::ReadJsonl(dir.Path() / "missing.jsonl").empty());
}

TEST(JsonFloat, PrintsTheShortestDecimalOfTheFloat) {
    // Widened to double, 0.1f would print as 0.10000000149011612.
    EXPECT_EQ(Record(sdk::JsonFloat(0.1f)).dump(), "0.1");
    EXPECT_EQ(Record(sdk::JsonFloat(-2.5f)).dump(), "-2.5");
    // A whole number keeps its ".0", so it reads back as a float, not an integer.
    EXPECT_EQ(Record(sdk::JsonFloat(16777216.0f)).dump(), "16777216.0");
}
