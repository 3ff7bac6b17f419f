// SIGKILL at random moments of play, restarting on the same data directory each time: the
// store stays intact, progress never falls below what the bot last reported, and the game
// keeps starting and playing. GLACIMEL_KILL_ROUNDS sets the number of kills (100 here;
// `make kill-soak` runs a long one).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"
#include "support/process.h"

namespace fs = std::filesystem;
using testing_support::Child;

namespace {

std::string IntegrityCheck(const fs::path& db) {
    sqlite3* raw = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    return answer;
}

struct Reported {
    int level = 0;   // the stored level when the last reported level began
    int balance = 0; // the coins after it
};

} // namespace

TEST(KillRestart, RandomKillsNeverLoseReportedProgressOrBreakTheStore) {
    const char* env = std::getenv("GLACIMEL_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 100;
    const fs::path dir = fs::temp_directory_path() / ("glacimel-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::mt19937 rng(20261225);
    // Boot and a few levels take a few hundred milliseconds headless; kills land anywhere in
    // them: the boot, the store's first writes, mid-level, a level's end.
    std::uniform_int_distribution<int> killAfterMs(0, 400);
    Reported last;
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every tenth run plays to its end: the game must still reach the menu and play.
        const bool toTheEnd = round % 10 == 9;
        Child game({GLACIMEL_BINARY, "--headless", "--autoplay", toTheEnd ? "2" : "6", "--data-dir", dir.string(),
                    "--seed", std::to_string(round), "--ads", "instant"});
        std::atomic<bool> done{false};
        std::thread killer;
        if (!toTheEnd) {
            killer = std::thread([&, wait = killAfterMs(rng)] {
                const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
                while (!done && std::chrono::steady_clock::now() < at)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!done) game.Signal(SIGKILL);
            });
        }
        std::string line;
        int levels = 0;
        while (game.ReadLine(line)) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object() || !j.contains("level")) continue;
            last = {j["level"].get<int>(), j["balance"].get<int>()};
            ++levels;
        }
        done = true;
        if (killer.joinable()) killer.join();
        const auto r = game.Wait();
        if (r.signal == SIGKILL) {
            ++killed;
        } else {
            ASSERT_EQ(r.exitCode, 0) << r.err;
            if (toTheEnd) EXPECT_EQ(levels, 2) << "a restart after the kills plays again";
        }
        // A kill before the boot created the store leaves nothing to check, and nothing lost.
        if (r.signal == SIGKILL && !fs::exists(dir / "prefs.db")) {
            EXPECT_EQ(last.level, 0);
            continue;
        }
        ASSERT_EQ(IntegrityCheck(dir / "prefs.db"), "ok");
        auto opened = eng::SqlitePrefsStore::Open(dir.string());
        ASSERT_TRUE(opened) << opened.error;
        ASSERT_EQ(opened.movedAside, "") << "a killed store is never taken for a damaged one";
        EXPECT_GE(opened.store->GetInt("GameData::Level", 1), last.level);
        EXPECT_GE(opened.store->GetInt("Currency::Coin", 0), last.balance);
    }
    EXPECT_GT(killed, rounds / 2) << "most runs should have been killed mid-way";
    fs::remove_all(dir);
}
