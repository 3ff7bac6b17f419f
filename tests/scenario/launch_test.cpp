/*
 * Runs the game as a child process and judges it from outside: by exit status or signal, by what
 * it prints, and by the store, analytics lines and crash reports left in its data directory. The
 * fixture gives each test its own directory and the helpers to read it. Runs that end by
 * themselves go through RunGame; those that must be signalled while alive are held as a Child, and
 * the test polls analytics.jsonl for the GameStart event before it sends anything. The tests open
 * the store only while no game is running on the directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"
#include "support/process.h"

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::RunGame;

namespace {

class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the path is set up, so a first launch really starts without a directory. Tests that
        // plant a file beforehand create the directory themselves.
        dir = fs::temp_directory_path() / ("glacimel-launch-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<eng::SqlitePrefsStore> Store() {
        auto r = eng::SqlitePrefsStore::Open(dir.string());
        EXPECT_TRUE(r) << r.error;
        return std::move(r.store);
    }
    // Parses a file with one JSON value per line. A missing file gives an empty list, while a
    // half-written line throws, so this is for use after the game has exited.
    std::vector<nlohmann::json> Lines(const char* file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / file);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Iterating over a missing directory throws, so the check lets a run without crashes answer
    // with an empty list.
    std::vector<fs::path> CrashFiles() {
        std::vector<fs::path> out;
        if (fs::exists(dir / "crashes"))
            for (auto& e : fs::directory_iterator(dir / "crashes")) out.push_back(e.path());
        return out;
    }
    testing_support::ProcessResult Headless(int frames) {
        return RunGame({"--headless", "--data-dir", dir.string(), "--frames", std::to_string(frames), "--seed", "1"});
    }

    fs::path dir;
};

} // namespace

TEST_F(Launch, FirstAndSecondLaunchKeepTheUserAndRewriteTheLoginTimes) {
    const std::string version = RunGame({"--version"}).out;
    ASSERT_FALSE(version.empty());

    auto first = Headless(120);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::string id, join, login;
    {
        // Scoped so that the store is closed before the second launch opens it.
        auto s = Store();
        id = s->GetString("UserSystem:UserID", "");
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << id;
        EXPECT_EQ(s->GetString("UserSystem:UserProfile:DisplayName", ""), id);
        EXPECT_EQ(s->GetInt("UserSystem:UserMeta:Linked", 0), 1);
        EXPECT_EQ(s->GetString("UserSystem:UserMeta:Linked:0", ""), "PlayerPrefs");
        EXPECT_EQ(s->GetString("UserSystem:UserData", ""), "{}");
        // The printed version ends in a newline that the stored one lacks, so "0.0.1" is compared
        // as "0.0.1\n".
        EXPECT_EQ(s->GetString("GameData::Version", "") + "\n", version);
        const std::regex date("\\d{4}-\\d{2}-\\d{2}_\\d{2}:\\d{2}:\\d{2}");
        for (const char* k : {"JoinTime", "LastLogin", "PingTime"})
            EXPECT_TRUE(std::regex_match(s->GetString(std::string("UserSystem:UserMeta:") + k, ""), date)) << k;
        join = s->GetString("UserSystem:UserMeta:JoinTime", "");
    }
    auto starts = Lines("analytics.jsonl");
    auto start = std::find_if(starts.begin(), starts.end(), [](const nlohmann::json& j) { return j["name"] == "GameStart"; });
    ASSERT_NE(start, starts.end());
    EXPECT_EQ((*start)["user"], id);
    EXPECT_EQ((*start)["kind"], "standard");

    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // dates have one-second resolution
    auto second = Headless(120);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto s = Store();
    EXPECT_EQ(s->GetString("UserSystem:UserID", ""), id);
    EXPECT_EQ(s->GetString("UserSystem:UserMeta:JoinTime", ""), join);
    // Comparing as text works because the dates have fixed width and run from year to second:
    // "2026-01-01_10:00:01" sorts after "2026-01-01_10:00:00". The join time stays that of the
    // first run, so both login times must now be later.
    EXPECT_GT(s->GetString("UserSystem:UserMeta:LastLogin", ""), join);
    EXPECT_GT(s->GetString("UserSystem:UserMeta:PingTime", ""), join);
}

TEST_F(Launch, AGarbageStoreIsMovedAsideAndTheGameStartsFresh) {
    fs::create_directories(dir);
    {
        std::ofstream f(dir / "prefs.db", std::ios::binary);
        // The bytes run 0, 37, 74 and so on, which can't match the text header that an SQLite file
        // starts with.
        for (int i = 0; i < 4096; ++i) f.put(static_cast<char>((i * 37) & 0xFF));
    }
    auto r = Headless(60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool moved = false;
    // The full 4096 bytes show that the damaged file was kept whole under its new name, not
    // emptied or cut.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) moved = fs::file_size(e.path()) == 4096;
    EXPECT_TRUE(moved);
    EXPECT_NE(r.err.find("prefs.db"), std::string::npos) << "the player is told: " << r.err;
    EXPECT_EQ(Store()->GetString("UserSystem:UserData", ""), "{}");
}

TEST_F(Launch, AFatalSignalLeavesExactlyOneReportWithTheTrail) {
    for (int sig : {SIGSEGV, SIGABRT}) {
        // Cleared for each signal, so the count of one report below belongs to this run alone.
        fs::remove_all(dir);
        // Real-time pacing and a large frame count keep the game running until the signal arrives.
        Child game({GLACIMEL_BINARY, "--headless", "--realtime", "--data-dir", dir.string(), "--frames", "100000"});
        // Wait until the boot has run: its game-start event is written (slow machines take longer).
        auto booted = [this] {
            // The file is searched as text and not parsed, because the game may be in the middle
            // of writing a line. While it doesn't exist yet the text is empty and the answer is
            // false.
            std::ifstream in(dir / "analytics.jsonl");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return text.find("\"GameStart\"") != std::string::npos;
        };
        // Waits at most 400 times 50 ms, about 20 seconds, and goes on as soon as the event
        // appears.
        for (int i = 0; i < 400 && !booted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        game.Signal(sig);
        auto r = game.Wait();
        // Writing the report must not turn the crash into a normal exit: the process still has to
        // die of the signal it was sent.
        EXPECT_EQ(r.signal, sig);
        auto files = CrashFiles();
        // Stops the test on any other count, since files[0] is read next.
        ASSERT_EQ(files.size(), 1u) << "signal " << sig;
        std::ifstream in(files[0]);
        nlohmann::json report = nlohmann::json::parse(in);
        EXPECT_EQ(report["attributes"]["test_attributes"], "999999");
        bool loaded = false;
        for (auto& b : report["breadcrumbs"])
            if (b["message"].get<std::string>().find("AnalyticsManager:: Loaded / SessionStarted") != std::string::npos) loaded = true;
        EXPECT_TRUE(loaded) << report.dump(2);
        EXPECT_FALSE(report["backtrace"].empty());
    }
}

TEST_F(Launch, BadCommandLinesAndDataDirectoriesFailClearly) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    // Status 2 with the usage text stands for a command line that can't be understood, status 1
    // for a data directory that can't be used. Under "file" the path runs through a regular file,
    // and 300 letters exceed the 255 bytes that common file systems allow for one name.
    const std::vector<Case> cases = {
        {{"--bogus"}, 2, "usage:"},
        {{"--frames", "ten"}, 2, "usage:"},
        {{"--frames"}, 2, "usage:"},
        {{"--seed", "-4"}, 2, "usage:"},
        {{"--ads", "sometimes"}, 2, "usage:"},
        {{"--window", "12"}, 2, "usage:"},
        {{"--headless", "--offscreen"}, 2, "usage:"},
        {{"--headless", "--frames", "5", "--data-dir", (dir / "file" / "sub").string()}, 1, "data directory"},
        {{"--headless", "--frames", "5", "--data-dir", (dir / "file").string()}, 1, "is not a directory"},
        {{"--headless", "--frames", "5", "--data-dir", (dir / std::string(300, 'n')).string()}, 1, "File name too long"},
        {{"--headless", "--frames", "5", "--data-dir", (dir / "loop" / "x").string()}, 1, "symbolic links"},
    };
    // The link points to itself, so resolving anything below it fails with the system's symbolic
    // link error. The cases hold only path strings, so it may be made after them, but must exist
    // before the runs.
    fs::create_symlink(dir / "loop", dir / "loop");
    for (const Case& c : cases) {
        auto r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, c.status) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args[0] << ": " << r.err;
    }
    auto v = RunGame({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_TRUE(std::regex_match(v.out, std::regex("\\d+\\.\\d+\\.\\d+\n"))) << v.out;
    EXPECT_EQ(RunGame({"--help"}).exitCode, 0);
}

// A home directory too long for the system gives the same clear error, not an exception.
TEST_F(Launch, ADefaultDataDirectoryThatCannotBeCheckedFailsClearly) {
    // With 5000 letters the path is beyond Linux's limit of 4096 bytes. XDG_DATA_HOME is cleared
    // because it would otherwise name the data directory in place of HOME.
    const std::string home = "/tmp/" + std::string(5000, 'h');
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    auto r = RunGame({"--headless", "--frames", "5"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Zero means the game ended by itself; an uncaught exception would have ended it with SIGABRT.
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find("glacimel: data directory /tmp/hhh"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File name too long"), std::string::npos) << r.err;
}

// One game per data directory: a second start while the first runs is refused and writes
// nothing; once the first is gone (even by SIGKILL) the next start plays.
TEST_F(Launch, ASecondInstanceIsRefusedUntilTheFirstIsGone) {
    Child first({GLACIMEL_BINARY, "--headless", "--realtime", "--data-dir", dir.string(), "--frames", "100000"});
    auto booted = [this] {
        std::ifstream in(dir / "analytics.jsonl");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("\"GameStart\"") != std::string::npos;
    };
    for (int i = 0; i < 400 && !booted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Without a finished boot the second start could be the one that gets the directory, so the
    // test stops here.
    ASSERT_TRUE(booted());
    auto listing = [this] {
        // Maps each path to its size, with 0 for folders, so a file that is added, removed or
        // resized makes two listings differ.
        std::map<std::string, std::uintmax_t> files;
        for (auto& e : fs::recursive_directory_iterator(dir))
            files[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
        return files;
    };
    // The first run is stopped (it keeps its lock) so that only the second could write.
    first.Signal(SIGSTOP);
    const auto before = listing();
    auto second = Headless(30);
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_NE(second.err.find("already running with the data directory " + dir.string()), std::string::npos)
        << second.err;
    EXPECT_EQ(listing(), before) << "the refused start wrote nothing";
    first.Signal(SIGCONT);

    first.Signal(SIGKILL);
    // Waiting here makes sure the first process is gone before the third starts. SIGKILL leaves it
    // no chance to clean up, so the third start shows that the lock ends with its process.
    EXPECT_EQ(first.Wait().signal, SIGKILL);
    auto third = Headless(30);
    EXPECT_EQ(third.exitCode, 0) << third.err;
}
