// Input replay as a player's session: a level played with taps and left with the back
// key is recorded in one run and replayed in another; both leave the same progress and
// the same analytics. Bad recordings stop the run before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "support/process.h"

namespace fs = std::filesystem;
using testing_support::RunGame;

namespace {

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("glacimel-replay-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string Path(const std::string& name) const { return (root / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stored values, less those that differ between any two installations: the user
    // id (random by design) and the wall-clock dates.
    std::map<std::string, std::string> Progress(const std::string& dir) {
        std::map<std::string, std::string> out;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((fs::path(dir) / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr), SQLITE_OK);
        // Wall-clock stamps: the user's, and the calendar marks of the challenges' periods
        // and the daily claim (their baselines and counters must still match).
        const std::regex varying("UserSystem:(UserID|UserProfile:DisplayName|UserMeta:(JoinTime|LastLogin|PingTime))|"
                                 "Challenges::LastMark::[a-z]+|Daily::LastMark");
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!std::regex_match(key, varying)) out[key] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // analytics.jsonl with times and user ids masked.
    std::vector<std::string> Analytics(const std::string& dir) {
        std::vector<std::string> out;
        std::ifstream in(fs::path(dir) / "analytics.jsonl");
        const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
        const std::regex date("\\d{4}-\\d\\d-\\d\\d[ _]\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?");
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            j.erase("time");
            out.push_back(std::regex_replace(std::regex_replace(j.dump(), uuid, "<user>"), date, "<date>"));
        }
        return out;
    }
    testing_support::ProcessResult Play(const std::string& dir, const std::string& replay, const std::string& record) {
        return RunGame({"--headless", "--data-dir", dir, "--seed", "5", "--frames", "400", "--replay", replay, "--record", record});
    }

    fs::path root;
};

} // namespace

TEST_F(Replay, ALevelWithTapsAndABackKeyReplaysToTheSameProgress) {
    // The first launch starts a level at once: two stage cards tapped, then back and OK
    // on the "leave the session" confirmation (window 540×960, y up).
    std::ofstream(Path("script.jsonl")) << R"({"frame":40,"kind":"down","x":270,"y":480}
{"frame":43,"kind":"up","x":270,"y":480}
{"frame":100,"kind":"down","x":270,"y":480}
{"frame":103,"kind":"up","x":270,"y":480}
{"frame":160,"kind":"keydown","key":"Escape"}
{"frame":161,"kind":"keyup","key":"Escape"}
{"frame":200,"kind":"down","x":365,"y":370}
{"frame":203,"kind":"up","x":365,"y":370}
)";
    auto first = Play(Path("first"), Path("script.jsonl"), Path("first.jsonl"));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto played = Analytics(Path("first"));
    auto has = [&](const char* name) {
        return std::any_of(played.begin(), played.end(), [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    ASSERT_TRUE(has("\"LevelCanceled\"")) << "the script left the level";
    EXPECT_EQ(Progress(Path("first")).at("FirstRunFlag"), "0");

    auto second = Play(Path("second"), Path("first.jsonl"), Path("second.jsonl"));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Read(Path("second.jsonl")), Read(Path("first.jsonl"))) << "the replay received what the recording holds";
    EXPECT_EQ(Progress(Path("second")), Progress(Path("first")));
    EXPECT_EQ(Analytics(Path("second")), played);
}

TEST_F(Replay, ABadRecordingStopsTheRunWithItsLineAndWritesNothing) {
    std::ofstream(Path("bad.jsonl")) << "{\"frame\":3,\"kind\":\"keydown\",\"key\":\"Escape\"}\n{\"frame\":4,\"kind\":\"down\",\"x\":12}\n";
    auto r = RunGame({"--headless", "--data-dir", Path("data"), "--frames", "10", "--replay", Path("bad.jsonl")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(Path("bad.jsonl") + ":2: \"y\" must be a number"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("data")));

    r = RunGame({"--headless", "--autoplay", "1", "--replay", Path("bad.jsonl")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--replay and --autoplay"), std::string::npos) << r.err;
}
