// The file store. The only file that talks to SQLite.
//
// Reads are served from a copy of the table in memory, loaded at open and updated after
// each committed write; the store is the file's only writer while it is open.
//
// Durability: every write is its own autocommit transaction in WAL mode with
// synchronous=NORMAL, so when sqlite3_step returns the new frame is in the WAL file
// (written, not fsynced): it survives a crash or kill of the process. Checkpoints (which
// fsync) are switched off on the writing connection and run on a background thread with
// its own connection, or when the engine calls Checkpoint() at a scene change.
//
// A write the file cannot take now (a full disk, another process's lock, an I/O error) is
// not lost: the cache keeps the new value (it is the truth while the game runs) and the
// write waits in `pending`. While anything is pending, later writes join it at once instead
// of stalling the frame on a file that just failed; the background thread writes all of it
// in one transaction every retryPeriod, and the store's close tries once more.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "engine/core/between_frames.h"
#include "engine/core/debug.h"
#include "engine/prefs/detail/pending_writes.h"
#include "engine/prefs/detail/prefs_files.h"
#include "engine/prefs/detail/prefs_values.h"
#include "engine/prefs/prefs.h"

namespace eng {

namespace {

// The background checkpointer is woken early after this many writes, which bounds the log
// during a burst (a write appends about one 4 KiB page).
constexpr std::uint64_t kWakeEveryWrites = 256;
// A restarted log larger than this is truncated back to it.
constexpr std::int64_t kJournalSizeLimit = 4 * 1024 * 1024;
// The log can only start over when a checkpoint has caught up with the writer, which a
// non-stop stream of writes never allows. Past this many frames (~64 MiB) the writing
// thread checkpoints itself: a stall, but only in a write storm, and the disk stays bounded.
constexpr int kHardLogFrames = 16384;

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value NOT NULL) "
                                     "WITHOUT ROWID";

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Resets a statement when the scope ends. A statement left mid-step keeps a read snapshot
// open, which would stop checkpoints from ever finishing.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* s) : s_(s) {}
    ~ResetOnExit() { sqlite3_reset(s_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* s_ = nullptr;
};

// Binds a text parameter without copying; the caller's text must outlive the step. A null
// data pointer would bind SQL NULL, so an empty view binds "".
bool BindText(sqlite3_stmt* s, int index, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text(s, index, data, static_cast<int>(text.size()), SQLITE_STATIC) == SQLITE_OK;
}

// Result codes that mean "this file is not a readable store", as opposed to a store we
// could not reach right now (busy, I/O, permissions, memory).
bool IsCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Result codes of a write that may succeed later, once space or the lock is back. Others
// (a value too big, misuse) would fail the same way for ever.
bool IsTransient(int rc) {
    const int primary = rc & 0xff;
    return primary != SQLITE_TOOBIG && primary != SQLITE_MISUSE && primary != SQLITE_RANGE &&
           primary != SQLITE_CONSTRAINT && primary != SQLITE_MISMATCH;
}

// Runs sql (no rows); the result code.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Writes a batch of pending writes in one transaction on db. All or nothing; the result code.
int WriteBatch(sqlite3* db, const detail::PendingWrites::Batch& batch) {
    int rc = Exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, &raw, nullptr);
    Stmt set(raw);
    raw = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &raw, nullptr);
    Stmt del(raw);
    if (rc == SQLITE_OK && batch.deleteAll) rc = Exec(db, "DELETE FROM prefs");
    for (std::size_t i = 0; rc == SQLITE_OK && i < batch.writes.size(); ++i) {
        const auto& [key, value] = batch.writes[i];
        sqlite3_stmt* st = value ? set.get() : del.get();
        ResetOnExit reset(st);
        bool bound = BindText(st, 1, key);
        if (bound && value) {
            bound = std::holds_alternative<std::int32_t>(*value)
                        ? sqlite3_bind_int(st, 2, std::get<std::int32_t>(*value)) == SQLITE_OK
                        : BindText(st, 2, std::get<std::string>(*value));
        }
        rc = !bound ? SQLITE_TOOBIG : sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    return rc;
}

// Column c of the current row as text, NULL as "".
std::string ColumnString(sqlite3_stmt* s, int c) {
    const unsigned char* text = sqlite3_column_text(s, c);
    const int bytes = sqlite3_column_bytes(s, c); // after the text: the conversion sets it
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)) : std::string();
}

using Rows = std::vector<std::vector<std::string>>;

// Runs one statement and collects every row as texts (NULL as ""). Returns the result code.
int Query(sqlite3* db, const char* sql, Rows& rows) {
    rows.clear();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(raw); ++c) row.push_back(ColumnString(raw, c));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Busy handler of the writing connection. The lock it waits for is normally held for the
// length of one small commit by the checkpointer, so it polls finely at first instead of
// SQLite's default 1 ms naps, then backs off; gives up after about the timeout (a
// std::chrono::milliseconds at arg).
int BusyWait(void* arg, int count) {
    const auto timeout = *static_cast<const std::chrono::milliseconds*>(arg);
    constexpr int kFinePolls = 100; // 100 x 20 us = 2 ms
    if (count < kFinePolls) {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        return 1;
    }
    if (count - kFinePolls >= timeout.count()) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// Starts the log over from its beginning with a write that changes no data (user_version
// rewritten with its own value). The first commit into a restarted log fsyncs the log's
// header; doing it here keeps that fsync out of the game's next SetInt. Only restarts when
// every frame has been checkpointed; otherwise it just adds one small frame. Never waits for
// the write lock (the connection has no busy handler unless the caller set one).
int RestartLog(sqlite3* db) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    Rows rows;
    rc = Query(db, "PRAGMA user_version", rows);
    if (rc == SQLITE_OK && (rows.empty() || rows[0].empty())) rc = SQLITE_ERROR;
    if (rc == SQLITE_OK) {
        // An integer read back from the file, not outside text: pragmas take no parameters.
        const std::string sql = "PRAGMA user_version=" + std::to_string(std::strtoll(rows[0][0].c_str(), nullptr, 10));
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

enum class OpenStatus { Ok, Corrupt, Failed };

// One attempt at opening the database. db is set only when status is Ok.
struct Attempt {
    OpenStatus status = OpenStatus::Failed;
    sqlite3* db = nullptr;
    std::string reason;
};

Attempt Fail(sqlite3* db, OpenStatus status, std::string reason) {
    // Closing never checkpoints here (SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE is on): a bad file
    // and its log stay exactly as found.
    sqlite3_close_v2(db);
    return Attempt{status, nullptr, std::move(reason)};
}

Attempt FailRc(sqlite3* db, int rc, std::string_view doing) {
    std::string reason = std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return Fail(db, IsCorruption(rc) ? OpenStatus::Corrupt : OpenStatus::Failed, std::move(reason));
}

// Checks that the schema is ours: no tables at all (a new file), or a prefs table with
// exactly the columns key TEXT PRIMARY KEY and value NOT NULL, the value without a type (any
// declared type but BLOB would turn integers into texts or back), and no triggers. Other
// tables beside it are tolerated. Returns the reason when it is not; sets fresh for a new file.
std::string CheckSchema(sqlite3* db, int& rc, bool& fresh) {
    Rows objects;
    rc = Query(db,
               "SELECT type, name, tbl_name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
               objects);
    if (rc != SQLITE_OK) return "reading the schema";
    bool hasPrefs = false;
    std::string tables;
    for (const auto& o : objects) {
        if (o[0] == "table") {
            hasPrefs = hasPrefs || o[1] == "prefs";
            tables += (tables.empty() ? "" : ", ") + o[1];
        }
        if (o[0] == "trigger" && o[2] == "prefs") return "the prefs table has a trigger (" + o[1] + ")";
    }
    fresh = objects.empty();
    if (fresh) return {};
    if (!hasPrefs) return "no prefs table (tables: " + (tables.empty() ? std::string("none") : tables) + ")";

    Rows columns; // cid, name, type, notnull, dflt_value, pk
    rc = Query(db, "PRAGMA table_info(prefs)", columns);
    if (rc != SQLITE_OK) return "reading the prefs columns";
    const bool ok = columns.size() == 2 && columns[0][1] == "key" && Upper(columns[0][2]) == "TEXT" &&
                    columns[0][5] == "1" && columns[1][1] == "value" && columns[1][3] == "1" &&
                    columns[1][5] == "0" && (columns[1][2].empty() || Upper(columns[1][2]) == "BLOB");
    if (ok) return {};
    std::string found;
    for (const auto& c : columns) {
        found += (found.empty() ? "" : ", ") + c[1] + (c[2].empty() ? "" : " " + c[2]) +
                 (c[5] != "0" ? " PRIMARY KEY" : "") + (c[3] == "1" ? " NOT NULL" : "");
    }
    return "the prefs table has columns (" + found + "), expected (key TEXT PRIMARY KEY, value NOT NULL)";
}

// Opens path, checks it without writing anything, then sets it up for use.
Attempt OpenChecked(const std::string& path, std::chrono::milliseconds busyTimeout) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                                 SQLITE_OPEN_EXRESCODE,
                             nullptr);
    if (rc != SQLITE_OK) return FailRc(db, rc, "opening");
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The file is outside input: keep its schema from running functions or altering itself.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    // Checks first, before anything that writes, so a bad file is moved aside untouched.
    Rows rows;
    rc = Query(db, "PRAGMA quick_check", rows);
    if (rc != SQLITE_OK) return FailRc(db, rc, "checking");
    if (rows.size() != 1 || rows[0].empty() || rows[0][0] != "ok") {
        return Fail(db, OpenStatus::Corrupt, "quick_check: " + (rows.empty() ? "no answer" : rows[0][0]));
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        return Fail(db, OpenStatus::Failed, "the file is read-only");
    }
    bool fresh = false;
    std::string wrong = CheckSchema(db, rc, fresh);
    if (rc != SQLITE_OK) return FailRc(db, rc, wrong);
    if (!wrong.empty()) return Fail(db, OpenStatus::Corrupt, wrong);

    rc = Query(db, "PRAGMA journal_mode=WAL", rows);
    if (rc != SQLITE_OK) return FailRc(db, rc, "setting WAL mode");
    if (rows.empty() || rows[0].empty() || rows[0][0] != "wal") {
        // Still durable against a kill (each commit writes the file), only checkpoints lose meaning.
        Debug::LogWarning("prefs: " + path + " cannot use WAL mode (journal mode " +
                          (rows.empty() || rows[0].empty() ? std::string("unknown") : rows[0][0]) + ")");
    }
    const std::string setup = "PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=" +
                              std::to_string(kJournalSizeLimit) + ";" + (fresh ? kCreateTable : "");
    rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return FailRc(db, rc, "setting up");
    // No checkpoint inside a write: that is the background thread's job.
    sqlite3_wal_autocheckpoint(db, 0);
    // Keep the -shm and (emptied) -wal files when the store closes: a later start on a disk
    // that filled up meanwhile can then still read the store, which needs both.
    int persist = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    // Fold in what a previous run left in the log, then pay the restarted log's header fsync
    // now, at start, instead of in the first SetInt.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    rc = RestartLog(db);
    // On a full disk (or a locked file) the store still opens: writes wait until they fit.
    if (rc != SQLITE_OK && !IsTransient(rc)) return FailRc(db, rc, "starting the log");
    if (rc != SQLITE_OK) Debug::LogWarning("prefs: " + path + " is not writable right now: " + sqlite3_errmsg(db));
    // A healthy store folds its log in when it closes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Attempt{OpenStatus::Ok, db, {}};
}

} // namespace

struct SqlitePrefsStore::Impl {
    std::string path;
    SqlitePrefsOptions options;

    // What a key holds. monostate: a value of another SQL type (only a foreign writer leaves
    // one); it counts for HasKey but reads as the default of both types.
    using Value = std::variant<std::monostate, std::int32_t, std::string>;

    // The writing connection, its statements and the cache, guarded by mutex. The cache is
    // the table's contents: loaded at open, updated after each committed write, so reads
    // cost a map lookup instead of a read transaction (two fcntl calls and ~6 us).
    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    Stmt setStmt;
    Stmt deleteStmt;
    Stmt deleteAllStmt;
    std::map<std::string, Value, std::less<>> cache;
    mutable detail::MistypedReads mistyped;
    // Writes the file has not taken yet; the cache already holds them. hasPending mirrors
    // !pending.empty() for readers that must not take the mutex (the frame's notice).
    detail::PendingWrites pending;
    std::atomic<bool> hasPending{false};
    bool retryWarned = false; // one log line per episode, not one a second

    // Background checkpointer. It owns its connection; stopping is guarded by wakeMutex.
    std::thread checkpointer;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<bool> kick{false};
    std::atomic<std::uint64_t> writes{0};
    // The same rounds between frames where there are no threads: the task and its connection.
    int roundTask = 0;
    sqlite3* roundOwn = nullptr;
    struct BackgroundState {
        std::uint64_t folded = 0; // writes covered by the last complete checkpoint
        bool warned = false;
    };
    BackgroundState roundState;
    // Frames in the log after the last commit on the writing connection (its WAL hook).
    int logFrames = 0;

    ~Impl() {
        if (checkpointer.joinable()) {
            {
                std::lock_guard lock(wakeMutex);
                stopping = true;
            }
            wake.notify_one();
            checkpointer.join();
        }
        if (roundTask != 0) {
            BetweenFrames::Remove(roundTask);
            sqlite3_close_v2(roundOwn);
        }
        // The last chance for what is still pending: once more on the writing connection.
        if (db && !pending.empty()) {
            const std::size_t count = pending.size();
            const int rc = WriteBatch(db, pending.Copy());
            if (rc == SQLITE_OK) {
                Debug::Log("prefs: saved the " + std::to_string(count) + " pending changes to " + path + " at close");
            } else {
                Debug::LogError("prefs: " + std::to_string(count) + " changes could not be saved to " + path +
                                " before it closed: " + sqlite3_errstr(rc));
            }
        }
        setStmt.reset();
        deleteStmt.reset();
        deleteAllStmt.reset();
        if (db) sqlite3_close_v2(db);
    }

    // Prepares the statements kept for the store's life. False with error set on failure.
    bool Prepare(std::string& error) {
        struct Entry {
            Stmt* stmt;
            const char* sql;
        };
        const Entry entries[] = {
            {&setStmt, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
            {&deleteStmt, "DELETE FROM prefs WHERE key = ?1"},
            {&deleteAllStmt, "DELETE FROM prefs"},
        };
        for (const Entry& e : entries) {
            sqlite3_stmt* raw = nullptr;
            if (sqlite3_prepare_v3(db, e.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
                error = std::string("preparing \"") + e.sql + "\": " + sqlite3_errmsg(db);
                return false;
            }
            e.stmt->reset(raw);
        }
        return true;
    }

    // Called by SQLite after each commit on the writing connection, mutex held.
    static int OnCommit(void* self, sqlite3*, const char*, int frames) {
        static_cast<Impl*>(self)->logFrames = frames;
        return SQLITE_OK;
    }

    // Checkpoint and log restart on the writing connection; mutex held. False when the
    // checkpoint could not finish (a reader or the background thread was in the way).
    bool CheckpointHere() {
        int inLog = 0;
        int done = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &inLog, &done);
        if (rc != SQLITE_OK) {
            // Busy means the background thread is checkpointing right now.
            if ((rc & 0xff) != SQLITE_BUSY) {
                Debug::LogWarning("prefs: checkpoint of " + path + " failed: " + sqlite3_errmsg(db));
            }
            return false;
        }
        if (inLog > 0 && done >= inLog) RestartLog(db);
        return done >= inLog;
    }

    // Steps a bound write statement to completion; the result code (SQLITE_DONE on success).
    int StepWrite(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) {
            NoteWrite();
            if (logFrames >= kHardLogFrames) {
                sqlite3_reset(s);
                CheckpointHere();
            }
            return rc;
        }
        // A failed autocommit write normally rolls itself back; an I/O error may not.
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        return sqlite3_extended_errcode(db);
    }

    // Whether the write recorded in `record` must wait in pending instead of going to the
    // file now: while writes are pending (the file just failed; later ones join them so the
    // order holds and no frame waits on it again), or when the write failed with rc for a
    // reason that may pass. Logs the start of an episode. mutex held.
    bool KeepPending(int rc, std::string_view what, std::string_view key) {
        if (!pending.empty()) return true;
        if (rc == SQLITE_DONE) return false;
        if (!IsTransient(rc)) {
            Debug::LogError("prefs: " + std::string(what) + " '" + std::string(key.substr(0, 64)) + "' in " + path +
                            " failed: " + sqlite3_errmsg(db));
            return false;
        }
        Debug::LogError("prefs: cannot save to " + path + " right now (" + std::string(what) + " '" +
                        std::string(key.substr(0, 64)) + "': " + sqlite3_errmsg(db) +
                        "); the changes are kept in memory and retried every second");
        retryWarned = false;
        return true;
    }

    // Marks the start or end of pending writes for hasPending; mutex held.
    void NotePending() { hasPending.store(!pending.empty(), std::memory_order_release); }

    // One attempt at writing everything pending, on the background connection own; the
    // mutex is held only to copy and to settle, never while the file is written.
    void RetryPending(sqlite3* own) {
        detail::PendingWrites::Batch batch;
        {
            std::lock_guard lock(mutex);
            if (pending.empty()) return;
            batch = pending.Copy();
        }
        const int rc = WriteBatch(own, batch);
        std::lock_guard lock(mutex);
        if (rc != SQLITE_OK) {
            if (!retryWarned) {
                Debug::LogWarning("prefs: " + std::to_string(pending.size()) + " changes still wait for " + path +
                                  ": " + sqlite3_errstr(rc));
                retryWarned = true;
            }
            return;
        }
        writes.fetch_add(1, std::memory_order_relaxed); // the checkpointer has a log to fold
        pending.Settle(batch);
        NotePending();
        if (pending.empty()) Debug::Log("prefs: the changes kept in memory are saved to " + path);
    }

    void LogBindFailure(std::string_view key) const {
        Debug::LogError("prefs: cannot pass key or value of '" + std::string(key.substr(0, 64)) + "' to " + path +
                        ": " + sqlite3_errmsg(db));
    }

    // Reads the whole table into the cache. False with error set on failure.
    bool Load(std::string& error) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &raw, nullptr);
        Stmt stmt(raw);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
                // Type first: asking for the text of an integer would convert it.
                const int type = sqlite3_column_type(raw, 1);
                Value value;
                // Numbers outside the 32-bit range read clamped; the file keeps them as they
                // are until the game writes the key.
                if (type == SQLITE_INTEGER) {
                    value = detail::ClampToInt32(static_cast<std::int64_t>(sqlite3_column_int64(raw, 1)));
                } else if (type == SQLITE_FLOAT) {
                    if (auto v = detail::ClampToInt32(sqlite3_column_double(raw, 1))) value = *v;
                } else if (type == SQLITE_TEXT) {
                    value = ColumnString(raw, 1);
                }
                cache.insert_or_assign(ColumnString(raw, 0), std::move(value));
            }
        }
        if (rc == SQLITE_DONE) return true;
        error = std::string("reading the prefs table: ") + sqlite3_errmsg(db);
        return false;
    }

    // Stores value under key in the table (or in pending), then in the cache; true when it
    // reached the file now; mutex held.
    bool Set(std::string_view key, Value value) {
        int rc = SQLITE_DONE;
        if (pending.empty()) {
            sqlite3_stmt* s = setStmt.get();
            ResetOnExit reset(s);
            const bool bound = std::holds_alternative<std::int32_t>(value)
                                   ? sqlite3_bind_int(s, 2, std::get<std::int32_t>(value)) == SQLITE_OK
                                   : BindText(s, 2, std::get<std::string>(value));
            if (!BindText(s, 1, key) || !bound) {
                LogBindFailure(key);
                return false;
            }
            rc = StepWrite(s);
        }
        const bool keep = KeepPending(rc, "storing", key);
        if (rc != SQLITE_DONE && !keep) return false;
        if (keep) {
            pending.Set(key, std::holds_alternative<std::int32_t>(value)
                                 ? detail::PendingWrites::Value(std::get<std::int32_t>(value))
                                 : detail::PendingWrites::Value(std::get<std::string>(value)));
            NotePending();
        }
        auto it = cache.find(key);
        if (it == cache.end()) {
            cache.emplace(std::string(key), std::move(value));
        } else {
            it->second = std::move(value);
        }
        return !keep;
    }

    // The cached value of key, null when absent; mutex held.
    const Value* Find(std::string_view key) const {
        auto it = cache.find(key);
        return it == cache.end() ? nullptr : &it->second;
    }

    void NoteWrite() {
        const std::uint64_t n = writes.fetch_add(1, std::memory_order_relaxed) + 1;
        if (n % kWakeEveryWrites == 0 && (checkpointer.joinable() || roundTask != 0)) {
            kick.store(true, std::memory_order_relaxed);
            wake.notify_one();
        }
    }

    // Starts the background thread: pending writes and (when the options ask) checkpoints.
    void StartBackground() {
        sqlite3* own = nullptr;
        const int rc = sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            Debug::LogWarning("prefs: no background checkpoints for " + path + ": " +
                              (own ? sqlite3_errmsg(own) : sqlite3_errstr(rc)));
            sqlite3_close_v2(own);
            return;
        }
        sqlite3_wal_autocheckpoint(own, 0);
        // The log is cut back by whichever connection restarts it, so this one needs the limit
        // too. And a connection opens the log only on its first read; until then a checkpoint
        // on it silently does nothing.
        const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimit);
        Rows rows;
        if (Query(own, limit.c_str(), rows) != SQLITE_OK ||
            Query(own, "SELECT count(*) FROM sqlite_schema", rows) != SQLITE_OK) {
            Debug::LogWarning("prefs: no background checkpoints for " + path + ": " + sqlite3_errmsg(own));
            sqlite3_close_v2(own);
            return;
        }
        // Waits for other processes' locks off the frame path, but not longer than a round.
        sqlite3_busy_timeout(own, static_cast<int>(std::min(options.retryPeriod, std::chrono::milliseconds(500)).count()));
        if (options.betweenFrames) {
            StartBetweenFrames(own);
        } else {
            checkpointer = std::thread([this, own] { BackgroundLoop(own); });
        }
    }

    std::chrono::milliseconds BackgroundPeriod() const {
        return options.backgroundCheckpoints ? std::min(options.checkpointPeriod, options.retryPeriod)
                                             : options.retryPeriod;
    }

    // The background thread: a round every period, or sooner when kicked.
    void BackgroundLoop(sqlite3* own) {
        BackgroundState state;
        std::unique_lock lock(wakeMutex);
        const auto period = BackgroundPeriod();
        while (!stopping) {
            wake.wait_for(lock, period, [this] { return stopping || kick.load(std::memory_order_relaxed); });
            if (stopping) break;
            kick.store(false, std::memory_order_relaxed);
            lock.unlock();
            BackgroundRound(own, state);
            lock.lock();
        }
        lock.unlock();
        sqlite3_close_v2(own);
    }

    // Without threads the same rounds run between frames, when due or kicked.
    void StartBetweenFrames(sqlite3* own) {
        roundOwn = own;
        roundTask = BetweenFrames::Add([this, last = std::chrono::steady_clock::now()]() mutable {
            const auto now = std::chrono::steady_clock::now();
            if (!kick.load(std::memory_order_relaxed) && now - last < BackgroundPeriod()) return;
            kick.store(false, std::memory_order_relaxed);
            last = now;
            BackgroundRound(roundOwn, roundState);
        });
    }

    // Writes what is pending, then folds new writes into the database file.
    void BackgroundRound(sqlite3* own, BackgroundState& state) {
        if (hasPending.load(std::memory_order_acquire)) RetryPending(own);
        if (!options.backgroundCheckpoints) return;
        const std::uint64_t seen = writes.load(std::memory_order_relaxed);
        if (seen == state.folded) return;
        int logFrames = 0;
        int doneFrames = 0;
        // Passive: never waits on the writer or on readers; what it cannot fold now it
        // folds on a later round.
        const int rc = sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &doneFrames);
        if (rc == SQLITE_OK && doneFrames >= logFrames) {
            state.folded = seen;
            // Restart only while the game is not writing: a write since the round began
            // means the log is no longer fully checkpointed, and the restart would fail.
            if (logFrames > 0 && writes.load(std::memory_order_relaxed) == seen) RestartLog(own);
        } else if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && !state.warned) {
            Debug::LogWarning("prefs: background checkpoint of " + path + " failed: " + sqlite3_errmsg(own));
            state.warned = true;
        }
    }
};

PrefsOpenResult SqlitePrefsStore::Open(const std::string& dataDir, SqlitePrefsOptions options) {
    PrefsOpenResult result;
    if (std::string why = detail::PrepareDataDir(dataDir); !why.empty()) {
        result.error = "prefs: " + why;
        return result;
    }
    const std::string path = (std::filesystem::path(dataDir) / kFileName).string();
    Attempt attempt = OpenChecked(path, options.busyTimeout);
    if (attempt.status == OpenStatus::Corrupt) {
        const detail::MoveAsideResult moved =
            detail::MoveAside(path, detail::CorruptStamp(std::chrono::system_clock::now()));
        if (!moved.error.empty()) {
            result.error = "prefs: " + path + " is not a readable store (" + attempt.reason + "), and " + moved.error;
            return result;
        }
        Debug::LogError("prefs: " + path + " is not a readable store (" + attempt.reason + "); moved it aside to " +
                        moved.movedTo + " and started a fresh store");
        result.movedAside = moved.movedTo;
        attempt = OpenChecked(path, options.busyTimeout);
    }
    if (attempt.status != OpenStatus::Ok) {
        result.error = "prefs: cannot open " + path + ": " + attempt.reason;
        return result;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->options = options;
    impl->db = attempt.db;
    sqlite3_wal_hook(impl->db, &Impl::OnCommit, impl.get());
    sqlite3_busy_handler(impl->db, &BusyWait, &impl->options.busyTimeout);
    if (std::string error; !impl->Prepare(error) || !impl->Load(error)) {
        result.error = "prefs: cannot open " + path + ": " + error;
        return result;
    }
    impl->StartBackground();
    result.store.reset(new SqlitePrefsStore(std::move(impl)));
    return result;
}

SqlitePrefsStore::SqlitePrefsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqlitePrefsStore::~SqlitePrefsStore() = default;

const std::string& SqlitePrefsStore::path() const { return impl_->path; }

std::int32_t SqlitePrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const Impl::Value* v = impl_->Find(key);
    if (!v) return defaultValue;
    if (const std::int32_t* i = std::get_if<std::int32_t>(v)) return *i;
    if (const std::string* t = std::get_if<std::string>(v)) {
        if (auto n = detail::NumberFromText(*t)) return *n;
    }
    impl_->mistyped.Warn(key, std::holds_alternative<std::string>(*v) ? "a text" : "a value of another type", "an integer");
    return defaultValue;
}

std::string SqlitePrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    const Impl::Value* v = impl_->Find(key);
    if (!v) return std::string(defaultValue);
    if (const std::string* t = std::get_if<std::string>(v)) return *t;
    impl_->mistyped.Warn(key, std::holds_alternative<std::int32_t>(*v) ? "an integer" : "a value of another type", "a text");
    return std::string(defaultValue);
}

bool SqlitePrefsStore::SetInt(std::string_view key, std::int32_t value) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Set(key, value);
}

bool SqlitePrefsStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Set(key, std::string(value));
}

bool SqlitePrefsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->Find(key) != nullptr;
}

bool SqlitePrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return true; // the copy is the table: nothing to delete
    sqlite3_stmt* s = impl_->deleteStmt.get();
    ResetOnExit reset(s);
    if (!BindText(s, 1, key)) {
        impl_->LogBindFailure(key);
        return false;
    }
    const int rc = impl_->pending.empty() ? impl_->StepWrite(s) : SQLITE_DONE;
    const bool keep = impl_->KeepPending(rc, "deleting", key);
    if (rc != SQLITE_DONE && !keep) return false;
    if (keep) {
        impl_->pending.Delete(key);
        impl_->NotePending();
    }
    impl_->cache.erase(it);
    return !keep;
}

bool SqlitePrefsStore::DeleteAll() {
    std::lock_guard lock(impl_->mutex);
    sqlite3_stmt* s = impl_->deleteAllStmt.get();
    ResetOnExit reset(s);
    const int rc = impl_->pending.empty() ? impl_->StepWrite(s) : SQLITE_DONE;
    const bool keep = impl_->KeepPending(rc, "deleting", "every key");
    if (rc != SQLITE_DONE && !keep) return false;
    if (keep) {
        impl_->pending.DeleteAll();
        impl_->NotePending();
    }
    impl_->cache.clear();
    return !keep;
}

bool SqlitePrefsStore::HasPendingWrites() const { return impl_->hasPending.load(std::memory_order_acquire); }

std::vector<std::string> SqlitePrefsStore::Keys(std::string_view prefix) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> keys;
    // The cache is ordered by bytes, like the table, so keys with the prefix form one run.
    for (auto it = impl_->cache.lower_bound(prefix); it != impl_->cache.end() && it->first.starts_with(prefix); ++it) {
        keys.push_back(it->first);
    }
    return keys;
}

void SqlitePrefsStore::Checkpoint() {
    std::lock_guard lock(impl_->mutex);
    impl_->CheckpointHere();
}

} // namespace eng
