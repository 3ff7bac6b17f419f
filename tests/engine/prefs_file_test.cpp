// The file store: persistence, on-disk format, recovery from bad files, and durability
// against SIGKILL. Raw SQLite connections inspect the file independently of the store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/prefs/detail/prefs_files.h"
#include "engine/prefs/prefs.h"
#include "prefs_test_util.h"
#include "support/small_disk.h"

using namespace eng;
using prefs_test::ErrorLog;
using prefs_test::ListDir;
using prefs_test::ReadBytes;
using prefs_test::TempDir;
using prefs_test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// A plain connection to a database file, for setting up and inspecting files.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "open " << path;
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
        sqlite3_free(err);
    }
    // The first column of every row, as text.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        sqlite3_finalize(s);
        return out;
    }
    std::string One(const std::string& sql) {
        std::vector<std::string> c = Column(sql);
        return c.empty() ? std::string("<no row>") : c[0];
    }

private:
    sqlite3* db_ = nullptr;
};

std::unique_ptr<SqlitePrefsStore> OpenOk(const std::string& dir, SqlitePrefsOptions options = {}) {
    PrefsOpenResult r = SqlitePrefsStore::Open(dir, options);
    EXPECT_TRUE(r) << r.error;
    EXPECT_EQ(r.movedAside, "");
    return std::move(r.store);
}

const std::regex kAsideName(R"(prefs\.db\.corrupt-\d{8}-\d{6}(-\d+)?)");

} // namespace

TEST(SqlitePrefs, PersistsAcrossReopen) {
    TempDir dir;
    {
        auto store = OpenOk(dir.path());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->path(), dir / "prefs.db");
        store->SetInt("Currency::Coin", 340);
        store->SetInt("Currency::Gem", -2);
        store->SetString("UserSystem:Users", "{\"id\":\"local\"}");
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
    }
    auto store = OpenOk(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Currency::Coin", 0), 340);
    EXPECT_EQ(store->GetInt("Currency::Gem", 0), -2);
    EXPECT_EQ(store->GetString("UserSystem:Users", ""), "{\"id\":\"local\"}");
    EXPECT_FALSE(store->HasKey("gone"));
}

TEST(SqlitePrefs, OnDiskFormatIsTheDocumentedTable) {
    TempDir dir;
    {
        auto store = OpenOk(dir.path());
        ASSERT_NE(store, nullptr);
        store->SetInt("i", 5);
        store->SetString("t", "5");
        // Seen by another connection while the store is still open: nothing waits for close.
        RawDb raw(dir / "prefs.db");
        EXPECT_EQ(raw.One("SELECT typeof(value) || ':' || value FROM prefs WHERE key = 'i'"), "integer:5");
        EXPECT_EQ(raw.One("SELECT typeof(value) || ':' || value FROM prefs WHERE key = 't'"), "text:5");
    }
    RawDb raw(dir / "prefs.db");
    EXPECT_EQ(raw.One("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Column("SELECT name FROM sqlite_schema"), (std::vector<std::string>{"prefs"}));
    EXPECT_EQ(raw.One("SELECT sql FROM sqlite_schema WHERE name = 'prefs'"),
              "CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID");
}

TEST(SqlitePrefs, OpensAHandMadeStoreWithTheSameSchema) {
    TempDir dir;
    {
        RawDb raw(dir / "prefs.db");
        raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID;"
                 "INSERT INTO prefs VALUES('GameData::Level', 12), ('GameData::Version', '0.0.9'),"
                 "('wide', 5000000000), ('real', 1.5), ('blob', x'00');");
    }
    auto store = OpenOk(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("GameData::Level", 1), 12);
    EXPECT_EQ(store->GetString("GameData::Version", ""), "0.0.9");
    // Values no SetInt/SetString writes: numbers read held to the 32-bit range, the rest as
    // the default of either type; every one stays in the file as it was.
    EXPECT_EQ(store->GetInt("wide", -7), INT32_MAX);
    EXPECT_EQ(store->GetInt("real", -7), 1);
    EXPECT_EQ(store->GetInt("blob", -7), -7);
    for (const char* key : {"wide", "real", "blob"}) {
        EXPECT_TRUE(store->HasKey(key)) << key;
        EXPECT_EQ(store->GetString(key, "d"), "d") << key;
    }
    EXPECT_EQ(RawDb(dir / "prefs.db").One("SELECT value FROM prefs WHERE key = 'wide'"), "5000000000");
    EXPECT_TRUE(store->SetInt("wide", 3));
    EXPECT_EQ(store->GetInt("wide", 0), 3);
}

namespace {

// Waits up to a few seconds for the store to have written everything pending.
bool Drains(const PrefsStore& store) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (store.HasPendingWrites() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !store.HasPendingWrites();
}

} // namespace

// Another connection holds the write lock (a sync tool, a second copy of SQLite): writes
// are kept, read back at once, cost the frame nothing after the first, and all land once
// the lock is gone.
TEST(SqlitePrefs, WritesDuringAForeignLockArePendingAndLandOnceItIsGone) {
    TempDir dir;
    auto store = OpenOk(dir.path(), {.busyTimeout = std::chrono::milliseconds(50),
                                     .retryPeriod = std::chrono::milliseconds(50)});
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetInt("Currency::Coin", 100));
    ASSERT_TRUE(store->SetInt("gone", 1));
    ErrorLog log;
    RawDb other(dir / "prefs.db");
    other.Exec("BEGIN IMMEDIATE");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store->SetInt("Currency::Coin", 50));
    EXPECT_FALSE(store->SetString("GameData::Version", "1.0"));
    for (int i = 0; i < 200; ++i) store->SetInt("k" + std::to_string(i), i);
    EXPECT_FALSE(store->DeleteKey("gone"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
        << "only the first write waits for the lock";
    EXPECT_EQ(store->GetInt("Currency::Coin", 0), 50) << "the value in memory is the truth";
    EXPECT_EQ(store->GetString("GameData::Version", ""), "1.0");
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_TRUE(store->HasPendingWrites());
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // several retries meet the lock
    EXPECT_TRUE(store->HasPendingWrites());
    EXPECT_EQ(log.errors().size(), 1u) << "one line for the episode";

    other.Exec("ROLLBACK");
    ASSERT_TRUE(Drains(*store));
    EXPECT_TRUE(store->SetInt("Currency::Coin", 60)) << "writes go straight to the file again";
    store.reset();
    auto again = OpenOk(dir.path());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInt("Currency::Coin", 0), 60);
    EXPECT_EQ(again->GetString("GameData::Version", ""), "1.0");
    EXPECT_EQ(again->GetInt("k199", -1), 199);
    EXPECT_FALSE(again->HasKey("gone"));
}

// What is still pending when the store closes gets one more try; a DeleteAll among the
// pending writes keeps its place before the later ones.
TEST(SqlitePrefs, PendingWritesAreTriedOnceMoreAtClose) {
    TempDir dir;
    {
        auto store = OpenOk(dir.path(), {.busyTimeout = std::chrono::milliseconds(20),
                                         .retryPeriod = std::chrono::hours(1)});
        ASSERT_NE(store, nullptr);
        store->SetInt("old", 1);
        RawDb other(dir / "prefs.db");
        other.Exec("BEGIN IMMEDIATE");
        EXPECT_FALSE(store->SetInt("before", 1));
        EXPECT_FALSE(store->DeleteAll());
        EXPECT_FALSE(store->SetInt("Currency::Coin", 75));
        EXPECT_FALSE(store->HasKey("old"));
        other.Exec("ROLLBACK");
        EXPECT_TRUE(store->HasPendingWrites()) << "no retry before the close";
    }
    auto again = OpenOk(dir.path());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Keys(""), std::vector<std::string>{"Currency::Coin"});
    EXPECT_EQ(again->GetInt("Currency::Coin", 0), 75);
}

// A real full disk (a small tmpfs): writes pile up in memory while there is no room and
// all land once room is back; a disk already full when the store opens is the same case.
TEST(SqlitePrefs, AFullDiskLosesNothingOnceThereIsRoomAgain) {
    TempDir dir;
    if (std::string why = testing_support::MountSmallDisk(dir.path(), 2 << 20); !why.empty())
        GTEST_SKIP() << "no small disk to fill: " << why;
    const SqlitePrefsOptions fast{.busyTimeout = std::chrono::milliseconds(50), .retryPeriod = std::chrono::milliseconds(50)};
    const std::string text(1500, 't');
    {
        auto store = OpenOk(dir.path(), fast);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetInt("GameData::Level", 3));
        const std::string filler = testing_support::FillDisk(dir.path());
        // The log reuses its pages, so the first writes may still fit; sooner or later one does not.
        int i = 0;
        while (i < 5000 && store->SetString("t" + std::to_string(i), text)) ++i;
        ASSERT_LT(i, 5000) << "the disk never filled";
        for (int level = 4; level <= 40; ++level) store->SetInt("GameData::Level", level);
        EXPECT_TRUE(store->HasPendingWrites());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(store->HasPendingWrites()) << "still no room";
        EXPECT_EQ(store->GetInt("GameData::Level", 0), 40);
        ASSERT_EQ(::unlink(filler.c_str()), 0);
        ASSERT_TRUE(Drains(*store));
    }
    {
        auto store = OpenOk(dir.path(), fast);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("GameData::Level", 0), 40);
        EXPECT_EQ(store->GetString("t0", ""), text);
        for (const std::string& key : store->Keys("t")) ASSERT_EQ(store->GetString(key, ""), text) << key;
    }
    const std::string filler = testing_support::FillDisk(dir.path());
    {
        PrefsOpenResult r = SqlitePrefsStore::Open(dir.path(), fast);
        ASSERT_TRUE(r) << "a full disk at start still opens: " << r.error;
        EXPECT_EQ(r.store->GetInt("GameData::Level", 0), 40) << "the stored progress reads";
        int level = 41;
        while (level < 3000 && r.store->SetString("GameData::Big" + std::to_string(level), text)) ++level;
        r.store->SetInt("GameData::Level", level);
        EXPECT_TRUE(r.store->HasPendingWrites());
        ASSERT_EQ(::unlink(filler.c_str()), 0);
        ASSERT_TRUE(Drains(*r.store));
        EXPECT_EQ(r.store->GetInt("GameData::Level", 0), level);
    }
}

TEST(SqlitePrefs, CreatesMissingDataDirectory) {
    TempDir dir;
    const std::string nested = dir / "a/b/glacimel";
    auto store = OpenOk(nested);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->SetInt("x", 1));
    EXPECT_TRUE(fs::exists(nested + "/prefs.db"));
}

TEST(SqlitePrefs, UnusableDataDirectoryIsAnErrorResult) {
    TempDir dir;
    WriteBytes(dir / "file", "not a directory");
    // Permission bits do not stop root, so use places no one can create a file in.
    for (const std::string& bad : {dir / "file", dir / "file/sub", std::string()}) {
        PrefsOpenResult r = SqlitePrefsStore::Open(bad);
        EXPECT_FALSE(r) << bad;
        EXPECT_EQ(r.store, nullptr);
        EXPECT_NE(r.error, "");
        if (!bad.empty()) {
            EXPECT_NE(r.error.find(bad), std::string::npos) << r.error;
        }
    }
    EXPECT_EQ(ReadBytes(dir / "file"), "not a directory");
}

// A store the game may not write (a read-only file, which stops root too) is an error
// naming it, never a damaged store: nothing is moved or changed, so a later start with
// write access finds the progress intact.
TEST(SqlitePrefs, AReadOnlyStoreIsAnErrorAndStaysUntouched) {
    TempDir dir;
    {
        auto store = OpenOk(dir.path());
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetInt("GameData::Level", 7));
    }
    const std::string db = dir / "prefs.db";
    const std::vector<std::string> names = ListDir(dir.path());
    const std::string bytes = ReadBytes(db), log = ReadBytes(db + "-wal");
    if (std::string why = testing_support::MountReadOnly(db); !why.empty()) GTEST_SKIP() << "no read-only mount: " << why;
    {
        PrefsOpenResult r = SqlitePrefsStore::Open(dir.path());
        EXPECT_FALSE(r);
        EXPECT_EQ(r.movedAside, "");
        EXPECT_NE(r.error.find(db), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("read-only"), std::string::npos) << r.error;
    }
    EXPECT_EQ(ListDir(dir.path()), names);
    EXPECT_TRUE(ReadBytes(db) == bytes);
    EXPECT_TRUE(ReadBytes(db + "-wal") == log);
    ASSERT_EQ(::umount(db.c_str()), 0);
    auto again = OpenOk(dir.path());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInt("GameData::Level", 1), 7);
}

namespace {

// A bad prefs.db (and perhaps companions), built in dir.
struct BadFile {
    const char* name;
    void (*make)(const TempDir& dir);
};

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

void MakeRealStore(const TempDir& dir, int keys) {
    RawDb raw(dir / "prefs.db");
    raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID");
    raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(keys) +
             ") INSERT INTO prefs SELECT 'Items::Owns::item.' || i, i FROM n");
}

void MakeSchema(const TempDir& dir, const char* sql) {
    RawDb raw(dir / "prefs.db");
    raw.Exec(sql);
}

const BadFile kBadFiles[] = {
    {"RandomBytes", [](const TempDir& d) { WriteBytes(d / "prefs.db", RandomBytes(8192, 1)); }},
    {"Text", [](const TempDir& d) { WriteBytes(d / "prefs.db", "Currency::Coin=100\n"); }},
    {"RandomBytesWithLogFiles",
     [](const TempDir& d) {
         WriteBytes(d / "prefs.db", RandomBytes(4096, 2));
         WriteBytes(d / "prefs.db-wal", RandomBytes(5000, 3));
         WriteBytes(d / "prefs.db-shm", RandomBytes(32768, 4));
     }},
    {"DamagedPage",
     [](const TempDir& d) {
         MakeRealStore(d, 2000);
         std::string bytes = ReadBytes(d / "prefs.db");
         ASSERT_GT(bytes.size(), 3u * 4096u);
         for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
         WriteBytes(d / "prefs.db", bytes);
     }},
    {"Truncated",
     [](const TempDir& d) {
         MakeRealStore(d, 2000);
         std::string bytes = ReadBytes(d / "prefs.db");
         WriteBytes(d / "prefs.db", bytes.substr(0, bytes.size() / 2));
     }},
    {"OtherColumnNames", [](const TempDir& d) { MakeSchema(d, "CREATE TABLE prefs(k TEXT PRIMARY KEY, v NOT NULL)"); }},
    {"ExtraColumn",
     [](const TempDir& d) { MakeSchema(d, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL, extra)"); }},
    {"NoPrimaryKey", [](const TempDir& d) { MakeSchema(d, "CREATE TABLE prefs(key TEXT, value NOT NULL)"); }},
    {"IntegerKey", [](const TempDir& d) { MakeSchema(d, "CREATE TABLE prefs(key INTEGER PRIMARY KEY, value NOT NULL)"); }},
    {"TypedValue", [](const TempDir& d) { MakeSchema(d, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)"); }},
    {"NullableValue", [](const TempDir& d) { MakeSchema(d, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)"); }},
    {"OtherApplicationsTables",
     [](const TempDir& d) { MakeSchema(d, "CREATE TABLE settings(name, val); INSERT INTO settings VALUES(1, 2)"); }},
    {"TriggerOnPrefs",
     [](const TempDir& d) {
         MakeSchema(d, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID;"
                       "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
     }},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

class SqlitePrefsBadFile : public ::testing::TestWithParam<BadFile> {};

} // namespace

// The bad file is kept byte for byte under a new name, the reason is logged, and a working
// fresh store takes its place.
TEST_P(SqlitePrefsBadFile, IsMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    GetParam().make(dir);
    std::map<std::string, std::string> before; // name -> bytes of prefs.db and companions
    for (const std::string& name : ListDir(dir.path())) before[name] = ReadBytes(dir / name);
    ASSERT_TRUE(before.count("prefs.db"));

    ErrorLog log;
    PrefsOpenResult r = SqlitePrefsStore::Open(dir.path());
    ASSERT_TRUE(r) << r.error;
    const std::string aside = fs::path(r.movedAside).filename().string();
    EXPECT_TRUE(std::regex_match(aside, kAsideName)) << r.movedAside;
    EXPECT_EQ(fs::path(r.movedAside).parent_path(), fs::path(dir.path()));

    for (const auto& [name, bytes] : before) {
        const std::string moved = dir / (aside + name.substr(std::string("prefs.db").size()));
        ASSERT_TRUE(fs::exists(moved)) << name << " should be at " << moved;
        // -shm is only an index SQLite rebuilds from the log; it may be rewritten on open.
        if (name.ends_with("-shm")) continue;
        EXPECT_TRUE(ReadBytes(moved) == bytes) << name << " changed while being moved aside";
    }
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(dir / "prefs.db"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(r.movedAside), std::string::npos) << errors[0];

    EXPECT_TRUE(r.store->Keys("").empty()) << "nothing of the bad file leaks into the fresh store";
    EXPECT_TRUE(r.store->SetInt("GameData::Level", 2));
    r.store.reset();
    auto again = OpenOk(dir.path()); // the fresh store is healthy: not moved again
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInt("GameData::Level", 1), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlitePrefsBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(SqlitePrefsMoveAside, NeverReplacesAnEarlierCopy) {
    TempDir dir;
    WriteBytes(dir / "prefs.db", "new bad");
    WriteBytes(dir / "prefs.db-wal", "new wal");
    WriteBytes(dir / "prefs.db.corrupt-20261223-015900", "earlier bad");
    detail::MoveAsideResult r = detail::MoveAside(dir / "prefs.db", "20261223-015900");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.movedTo, dir / "prefs.db.corrupt-20261223-015900-2");
    EXPECT_EQ(ReadBytes(dir / "prefs.db.corrupt-20261223-015900"), "earlier bad");
    EXPECT_EQ(ReadBytes(dir / "prefs.db.corrupt-20261223-015900-2"), "new bad");
    EXPECT_EQ(ReadBytes(dir / "prefs.db.corrupt-20261223-015900-2-wal"), "new wal");
    EXPECT_FALSE(fs::exists(dir / "prefs.db"));
    EXPECT_FALSE(fs::exists(dir / "prefs.db-wal"));
}

// Checkpoints fold the log into prefs.db: a copy of prefs.db alone (without its -wal) holds
// the writes once a checkpoint ran.
TEST(SqlitePrefs, CheckpointsFoldTheLogIntoTheDatabaseFile) {
    auto keysInCopyOfMainFile = [](const TempDir& from) {
        TempDir copy;
        fs::copy_file(from / "prefs.db", copy / "prefs.db");
        RawDb raw(copy / "prefs.db");
        return raw.One("SELECT count(*) FROM prefs");
    };
    {
        TempDir dir;
        auto store = OpenOk(dir.path(), {.backgroundCheckpoints = false});
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < 100; ++i) store->SetInt("k" + std::to_string(i), i);
        EXPECT_EQ(keysInCopyOfMainFile(dir), "0") << "a write must not checkpoint by itself";
        store->Checkpoint();
        EXPECT_EQ(keysInCopyOfMainFile(dir), "100");
    }
    {
        TempDir dir;
        auto store = OpenOk(dir.path(), {.checkpointPeriod = std::chrono::milliseconds(10)});
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < 100; ++i) store->SetInt("k" + std::to_string(i), i);
        std::string seen;
        for (int tries = 0; tries < 300 && seen != "100"; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = keysInCopyOfMainFile(dir);
        }
        EXPECT_EQ(seen, "100") << "the background thread should have checkpointed";
    }
}

// Once the background thread has caught up, the log starts over (and is cut back to the
// size limit) instead of growing with every write.
TEST(SqlitePrefs, LogStartsOverAfterBackgroundCheckpoint) {
    TempDir dir;
    auto store = OpenOk(dir.path(), {.checkpointPeriod = std::chrono::milliseconds(10)});
    ASSERT_NE(store, nullptr);
    const std::string wal = dir / "prefs.db-wal";
    auto burst = [&](int round) {
        for (int i = 0; i < 3000; ++i) store->SetInt("k" + std::to_string(i), round);
    };
    burst(1);
    // Each write appends about a page; on a busy machine the writer may stall long enough
    // mid-burst for the log to start over already, so the burst's size is the bound below.
    constexpr std::uintmax_t kBurst = 3000u * 4096;
    constexpr std::uintmax_t kCutBack = 4u * 1024 * 1024 + 64 * 1024;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::file_size(wal) > kCutBack && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LE(fs::file_size(wal), kCutBack) << "the background thread should have restarted the log";
    burst(2);
    EXPECT_LT(fs::file_size(wal), kBurst + kBurst / 2) << "the second burst reuses the log from its start";
    EXPECT_EQ(store->GetInt("k2999", 0), 2);
}

namespace {

// The child's side of the kill test: writes until killed, acknowledging each write on fd
// once SetInt/SetString returned. Never returns.
[[noreturn]] void WriteUntilKilled(const std::string& dir, int round, int fd) {
    PrefsOpenResult r = SqlitePrefsStore::Open(dir, {.checkpointPeriod = std::chrono::milliseconds(2)});
    if (!r) _exit(3);
    const std::string prefix = "r" + std::to_string(round) + "/";
    for (std::int32_t i = 0;; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "%06d", i);
        const bool ok = (i % 2 == 0) ? r.store->SetInt(prefix + key, i)
                                     : r.store->SetString(prefix + key, std::to_string(i));
        if (!ok || !r.store->SetInt(prefix + "last", i)) _exit(4);
        if (::write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
        // Pauses let checkpoints and log restarts happen mid-burst, so kills land in them too.
        if (i % 64 == 63) ::usleep(500);
    }
}

} // namespace

// Every write the child acknowledged is in the store after SIGKILL, and the file is intact.
TEST(SqlitePrefs, AcknowledgedWritesSurviveSigkill) {
    TempDir dir;
    constexpr int kRounds = 6;
    std::vector<int> acked(kRounds, -1);
    for (int round = 0; round < kRounds; ++round) {
        int fds[2] = {-1, -1};
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            WriteUntilKilled(dir.path(), round, fds[1]);
        }
        ::close(fds[1]);
        const int killAfter = 150 + round * 131; // different points in the child's rhythm
        std::int32_t v = -1;
        while (::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) {
            acked[round] = v;
            if (v == killAfter) ::kill(pid, SIGKILL);
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child stopped on its own, status " << status;
        {
            RawDb raw(dir / "prefs.db");
            ASSERT_EQ(raw.One("PRAGMA integrity_check"), "ok") << "round " << round;
        }
    }
    PrefsOpenResult r = SqlitePrefsStore::Open(dir.path());
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.movedAside, "");
    for (int round = 0; round < kRounds; ++round) {
        const std::string prefix = "r" + std::to_string(round) + "/";
        const int a = acked[round];
        ASSERT_GE(a, 150 + round * 131);
        // The round's keys form one unbroken run: everything acknowledged, at most one more.
        std::vector<std::string> keys = r.store->Keys(prefix);
        ASSERT_FALSE(keys.empty());
        ASSERT_EQ(keys.back(), prefix + "last");
        keys.pop_back();
        ASSERT_GE(static_cast<int>(keys.size()), a + 1) << "round " << round << " lost acknowledged writes";
        ASSERT_LE(static_cast<int>(keys.size()), a + 2) << "round " << round;
        for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "%06d", i);
            ASSERT_EQ(keys[i], prefix + key);
            if (i % 2 == 0) {
                EXPECT_EQ(r.store->GetInt(keys[i], -1), i);
            } else {
                EXPECT_EQ(r.store->GetString(keys[i], ""), std::to_string(i));
            }
        }
        const int last = r.store->GetInt(prefix + "last", -1);
        EXPECT_GE(last, a);
        EXPECT_LE(last, static_cast<int>(keys.size()) - 1);
    }
}
