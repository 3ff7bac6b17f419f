// Whole runs whose saves fail for a while: the disk fills up during play, or another
// process holds the store's write lock. Once space or the lock is back, the store holds
// exactly what a run without the fault stored.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"
#include "support/process.h"
#include "support/small_disk.h"

namespace fs = std::filesystem;
using testing_support::Child;

namespace {

constexpr int kLevels = 12;

// What a run leaves: the progress a player would miss if a save were lost.
struct Progress {
    int level = 0, coins = 0, analyticsLevel = 0, games = 0;
    bool operator==(const Progress&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Progress& p) {
    return os << "{level " << p.level << ", coins " << p.coins << ", analytics level " << p.analyticsLevel
              << ", games " << p.games << "}";
}

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("glacimel-faults-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "control");
        fs::create_directories(base / "faulty");
    }
    void TearDown() override {
        ::umount2((base / "faulty").c_str(), MNT_DETACH);
        fs::remove_all(base);
    }

    static Progress Read(const fs::path& dir) {
        auto r = eng::SqlitePrefsStore::Open(dir.string());
        EXPECT_TRUE(r) << r.error;
        if (!r) return {};
        return {r.store->GetInt("GameData::Level", 1), r.store->GetInt("Currency::Coin", -1),
                r.store->GetInt("AnalyticsLevel", 1), r.store->GetInt("Challenges::Data::Games", 0)};
    }

    // Plays kLevels levels in dir; onLevel(n) runs after the bot reported level n, with the
    // game stopped. Answers the run's standard error.
    static std::string Play(const fs::path& dir, const std::function<void(int, Child&)>& onLevel) {
        Child game({GLACIMEL_BINARY, "--headless", "--autoplay", std::to_string(kLevels), "--data-dir", dir.string(),
                    "--seed", "5", "--ads", "instant"});
        std::string line;
        int n = 0;
        while (game.ReadLine(line)) {
            if (line.empty() || !nlohmann::json::parse(line).contains("level")) continue;
            game.Signal(SIGSTOP);
            onLevel(++n, game);
            game.Signal(SIGCONT);
        }
        auto r = game.Wait();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(n, kLevels) << r.err;
        return r.err;
    }

    fs::path base;
};

} // namespace

// Lines can arrive in a burst on a busy machine, so the game may have played on past the
// level where a fault begins before the test sees it: such a run, which never met the
// fault, is played again (the fault is lifted only once the game has met it).
namespace {
constexpr int kAttempts = 3;
const char* const kRefused = "cannot save to";

void Empty(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}
} // namespace

TEST_F(SaveFaults, ADiskThatFillsDuringPlayLosesNothingOnceThereIsRoom) {
    const fs::path dir = base / "faulty";
    if (std::string why = testing_support::MountSmallDisk(dir.string(), 16 << 20); !why.empty())
        GTEST_SKIP() << "no small disk to fill: " << why;
    Play(base / "control", [](int, Child&) {});
    std::string err;
    for (int attempt = 0; attempt < kAttempts && err.find(kRefused) == std::string::npos; ++attempt) {
        Empty(dir);
        std::string filler;
        err = Play(dir, [&](int level, Child& game) {
            if (level == 3) {
                // Empty the write-ahead log first: a log that a checkpoint already restarted
                // keeps its length, and commits reusing that room would never meet the full disk.
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
                sqlite3_busy_timeout(db, 5000);
                sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
                sqlite3_close(db);
                filler = testing_support::FillDisk(dir.string());
            }
            if (level >= 9 && !filler.empty() && game.ErrSoFar().find(kRefused) != std::string::npos) {
                fs::remove(filler);
                filler.clear();
            }
        });
        if (!filler.empty()) fs::remove(filler);
    }
    EXPECT_NE(err.find(kRefused), std::string::npos) << "the disk never refused a write: " << err;
    EXPECT_EQ(Read(dir), Read(base / "control"));
}

TEST_F(SaveFaults, AStoreLockedByAnotherProcessLosesNothingOnceTheLockIsGone) {
    const fs::path dir = base / "faulty";
    Play(base / "control", [](int, Child&) {});
    std::string err;
    for (int attempt = 0; attempt < kAttempts && err.find(kRefused) == std::string::npos; ++attempt) {
        Empty(dir);
        sqlite3* other = nullptr;
        err = Play(dir, [&](int level, Child& game) {
            if (level == 3) {
                ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &other), SQLITE_OK);
                sqlite3_busy_timeout(other, 5000); // the game may be mid-write at this moment
                ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            }
            if (level >= 9 && other && game.ErrSoFar().find(kRefused) != std::string::npos) {
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(other);
                other = nullptr;
            }
        });
        if (other) sqlite3_close(other);
    }
    EXPECT_NE(err.find(kRefused), std::string::npos) << "the lock never refused a write: " << err;
    EXPECT_EQ(Read(dir), Read(base / "control"));
}
