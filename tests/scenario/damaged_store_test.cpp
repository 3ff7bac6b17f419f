// Stored values a player or a tool can leave in prefs.db: each one starts and plays, and
// reads back the way the store promises (numbers held to range, counters saturated).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"
#include "support/process.h"

namespace fs = std::filesystem;
using testing_support::RunGame;

namespace {

class DamagedStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs side by side apart. Only the path is made here:
        // after the wipe no directory exists, so opening the store has to create it.
        dir = fs::temp_directory_path() / ("glacimel-damaged-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<eng::SqlitePrefsStore> Store() {
        auto r = eng::SqlitePrefsStore::Open(dir.string());
        EXPECT_TRUE(r) << r.error;
        return std::move(r.store);
    }
    // Counts the output lines that report a level. A non-empty line that isn't JSON makes parse
    // throw, which fails the test, so the game's standard output must hold nothing but JSON lines.
    static int LevelLines(const std::string& out) {
        std::istringstream in(out);
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            if (!line.empty() && nlohmann::json::parse(line).contains("level")) ++n;
        return n;
    }

    fs::path dir;
};

// A user that has played before, so the boot logs in and reads the stored meta.
void SeedPlayer(eng::SqlitePrefsStore& s) {
    // Seeded before each case's own value, so a case can overwrite a key set here. The linked
    // count of 1 matches the single entry Linked:0, and that is why the inflated count of 5000000
    // has to read back as 1.
    s.SetString("UserSystem:UserID", "0f0e0d0c-0b0a-4908-8706-050403020100");
    s.SetString("UserSystem:UserMeta:JoinTime", "2026-01-01_10:00:00");
    s.SetInt("UserSystem:UserMeta:Linked", 1);
    s.SetString("UserSystem:UserMeta:Linked:0", "PlayerPrefs");
    s.SetString("GameData::Version", "0.0.1");
    s.SetInt("HeadlessLevels", 1);
}

} // namespace

TEST_F(DamagedStore, EachDamagedValueStartsAndPlays) {
    struct Case {
        const char* what;
        std::function<void(eng::SqlitePrefsStore&)> seed;
        // Null where a clean exit and three level lines are all the case asks for.
        std::function<void(eng::SqlitePrefsStore&)> check;
    };
    // The lower bounds tell repair from reset. Text "57" must end at 58 or more, so it was counted
    // as 57 and not replaced by a default; -40 must end at 2 or more, where plain counting over
    // three levels would give at most -37.
    const Case cases[] = {
        {"SkippedLevels at the limit", [](auto& s) { s.SetInt("SkippedLevels", INT32_MAX); },
         [](auto& s) { EXPECT_EQ(s.GetInt("SkippedLevels", 0), INT32_MAX); }},
        {"negative SkippedLevels", [](auto& s) { s.SetInt("SkippedLevels", -100); }, nullptr},
        {"an inflated linked-provider count", [](auto& s) { s.SetInt("UserSystem:UserMeta:Linked", 5000000); },
         [](auto& s) { EXPECT_EQ(s.GetInt("UserSystem:UserMeta:Linked", 0), 1); }},
        {"a level stored as text", [](auto& s) { s.SetString("GameData::Level", "57"); },
         [](auto& s) { EXPECT_GE(s.GetInt("GameData::Level", 0), 58); }},
        {"a level at the limit", [](auto& s) { s.SetInt("GameData::Level", INT32_MAX); },
         [](auto& s) { EXPECT_EQ(s.GetInt("GameData::Level", 0), INT32_MAX); }},
        {"a negative level", [](auto& s) { s.SetInt("GameData::Level", -40); },
         [](auto& s) { EXPECT_GE(s.GetInt("GameData::Level", 0), 2); }},
        {"counters at the limit",
         [](auto& s) {
             // One more step from INT32_MAX would overflow, so reading the same value back after
             // three levels shows that the counter stays at its limit instead of wrapping to a
             // negative number.
             s.SetInt("AnalyticsLevel", INT32_MAX);
             s.SetInt("Challenges::Data::Games", INT32_MAX);
             s.SetInt("LevelsToAdd", INT32_MAX);
         },
         [](auto& s) {
             EXPECT_EQ(s.GetInt("AnalyticsLevel", 0), INT32_MAX);
             EXPECT_EQ(s.GetInt("Challenges::Data::Games", 0), INT32_MAX);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        {
            // The inner scope closes the store before the game opens the same directory.
            auto s = Store();
            SeedPlayer(*s);
            c.seed(*s);
        }
        auto r = RunGame({"--headless", "--autoplay", "3", "--data-dir", dir.string(), "--seed", "1"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(LevelLines(r.out), 3) << r.out;
        // Opened again after the game has exited, to read what it left, and closed at the end of
        // the pass before the next wipe.
        auto s = Store();
        if (c.check) c.check(*s);
    }
}
