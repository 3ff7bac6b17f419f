// Key-value store: 32-bit integers and UTF-8 texts under text keys, every write durable
// the moment it returns.
//
// Index
//   PrefsStore          the store interface the facade talks to
//   MemoryPrefsStore    in-memory store: tests, and the default when nothing was chosen
//   SqlitePrefsOptions  checkpoint policy and lock timeout of the file store
//   PrefsOpenResult     what SqlitePrefsStore::Open hands back; the caller must check it
//   SqlitePrefsStore    the file store: <dataDir>/prefs.db, SQLite in WAL mode
//   PlayerPrefs         static facade over the current store (PlayerPrefs::Use chooses it)
//   SaturatingAdd       counter arithmetic that stops at the 32-bit limits instead of wrapping
//   SetAsideDamagedFile moves a data file that does not match its format out of the way
//   PrepareDataDir      creates and checks the data directory before anything uses it
//   DataDirLock         one process at a time per data directory
//
// Contract of every store:
//   - A read of an absent key, or of a key that holds the other type, yields the caller's
//     default. Reads never write.
//   - A write replaces the key's value and type. It is visible to every later read; in the
//     file store it has reached the operating system when it returns, so it survives a
//     crash or SIGKILL of the process (not a power cut: synchronous=NORMAL).
//   - The value in memory is the truth while the game runs. A write the file cannot take now
//     (a full disk, another process's lock) reports false and stays pending: reads see the
//     new value at once, and the store retries off the caller's thread until the file takes
//     it (HasPendingWrites says when that is still to come). A write that can never succeed
//     (a value too big for the store) reports false, is logged, and the previous value stays.
//   - Values read back are outside input: a number stored as text reads as that number, a
//     number outside the 32-bit range reads clamped, anything else reads as the default with
//     one warning per key; no read rewrites what is stored.
//   - Texts are stored byte for byte as given (callers pass UTF-8).
//   - Every method may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/between_frames.h"

namespace eng {

// a + b held to the 32-bit range. Stored values are outside input, so a counter read back
// at a limit stays there instead of wrapping to the other end.
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(sum);
}

// Creates dir (with parents) when missing and checks that a file can be created in it.
// Empty on success, else "data directory <dir>: <reason>". A full disk passes: it is a
// reason to keep writes pending, not to refuse to start.
std::string PrepareDataDir(const std::string& dir);

// An exclusive lock on a data directory: the file prefs.lock in it, locked with flock(2).
// The kernel releases it when the holder exits in any way (SIGKILL included), so a crash
// never leaves the directory locked; the descriptor is close-on-exec, so programs the game
// starts never inherit it. Held while the object lives.
class DataDirLock {
public:
    static constexpr std::string_view kFileName = "prefs.lock";
    enum class Result { Locked, HeldElsewhere, Failed };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock on dir (which must exist) without waiting. HeldElsewhere when another
    // process has it; Failed, with the reason in error, when the file cannot be used.
    Result Lock(const std::string& dir, std::string* error = nullptr);
    // Lets go of the lock; nothing when none is held.
    void Unlock();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Outcome of SetAsideDamagedFile: movedTo on success, else error (and nothing moved).
struct SetAsideResult {
    std::string movedTo;
    std::string error;
};

// Renames a data file that is not what it should be to "<path>.corrupt-<yyyymmdd-hhmmss>"
// (never replacing an earlier copy; its -wal/-shm/-journal files go with it), so a fresh
// one can start while the player's old file stays for inspection.
SetAsideResult SetAsideDamagedFile(const std::string& path);

// One key-value store. Implementations must keep the contract above.
class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    // The integer under key; defaultValue when absent or holding a text.
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const = 0;
    // The text under key; defaultValue when absent or holding an integer.
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;
    // Stores an integer under key; false when the store failed.
    virtual bool SetInt(std::string_view key, std::int32_t value) = 0;
    // Stores a text under key; false when the store failed.
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    // Whether key holds a value of either type.
    virtual bool HasKey(std::string_view key) const = 0;
    // Removes key (absent is fine); false when the store failed.
    virtual bool DeleteKey(std::string_view key) = 0;
    // Removes every key; false when the store failed.
    virtual bool DeleteAll() = 0;
    // Every key starting with prefix, in byte order. For tests and tools, not per frame.
    virtual std::vector<std::string> Keys(std::string_view prefix) const = 0;
    // Folds the write-ahead log into the database file where the store has one. Slow (ms):
    // call it at scene changes, never per frame. No-op elsewhere.
    virtual void Checkpoint() {}
    // Whether some accepted writes have not reached the file yet. Cheap: callable per frame.
    virtual bool HasPendingWrites() const { return false; }
};

// In-memory store; forgets everything when destroyed.
class MemoryPrefsStore final : public PrefsStore {
public:
    MemoryPrefsStore();
    ~MemoryPrefsStore() override;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    bool SetInt(std::string_view key, std::int32_t value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    std::vector<std::string> Keys(std::string_view prefix) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// How the file store keeps its write-ahead log short and how long a write may wait for a
// lock. Checkpoints cost milliseconds (they fsync), so they never run inside a write.
struct SqlitePrefsOptions {
    // Checkpoint on a background thread with its own connection. Off: only Checkpoint() does
    // (the thread still runs for pending writes).
    bool backgroundCheckpoints = true;
    // How often the background thread folds new writes into the database file. It also wakes
    // early after a burst of writes.
    std::chrono::milliseconds checkpointPeriod{1000};
    // How long a write on the caller's thread waits for another connection's lock (the
    // background checkpointer's, for the length of a small commit) before the write is kept
    // pending instead. A lock held longer (another program) costs one frame this much, once.
    std::chrono::milliseconds busyTimeout{250};
    // How often writes the file could not take are tried again, on the background thread.
    std::chrono::milliseconds retryPeriod{1000};
    // Run the background thread's rounds between frames instead (eng::BetweenFrames), on
    // the main thread: the way of builds without threads.
    bool betweenFrames = !kThreads;
};

class SqlitePrefsStore;

// Outcome of SqlitePrefsStore::Open. Either store is set, or error says why not.
struct [[nodiscard]] PrefsOpenResult {
    // The open store; null when it could not be opened.
    std::unique_ptr<SqlitePrefsStore> store;
    // Why the store could not be opened (unwritable data directory, I/O error...); empty on success.
    std::string error;
    // Where an unreadable prefs.db was moved before a fresh store started; empty when none was.
    std::string movedAside;

    // True when the store is open.
    explicit operator bool() const { return store != nullptr; }
};

// The file store: <dataDir>/prefs.db, one table prefs(key TEXT PRIMARY KEY, value NOT NULL)
// WITHOUT ROWID whose values are INTEGER or TEXT. WAL mode, synchronous=NORMAL, every write
// its own transaction. Writes cost tens of microseconds and never fsync on the caller's
// thread (checkpoints and log restarts run on the background thread, see
// SqlitePrefsOptions). Reads come from an in-memory copy of the table kept up to date by the
// writes, so they cost a map lookup; a change made to the file by another process while the
// store is open is not seen (one game instance owns its data directory).
class SqlitePrefsStore final : public PrefsStore {
public:
    // The database's file name inside the data directory.
    static constexpr std::string_view kFileName = "prefs.db";

    // Opens or creates <dataDir>/prefs.db, creating dataDir when missing. A file that is not a
    // readable store (not a database, corrupt, foreign schema) is renamed aside to
    // prefs.db.corrupt-<yyyymmdd-hhmmss> (its -wal/-shm files with it), the reason is logged
    // with Debug::LogError, and a fresh store starts. An unwritable data directory, or a store
    // that cannot be opened for another reason (busy, I/O, read-only), is an error result and
    // nothing is moved.
    [[nodiscard]] static PrefsOpenResult Open(const std::string& dataDir, SqlitePrefsOptions options = {});

    // Stops the background thread, tries once more to write what is pending (logging what
    // is lost if that fails too) and closes the database (which folds in the log).
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    bool SetInt(std::string_view key, std::int32_t value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    std::vector<std::string> Keys(std::string_view prefix) const override;
    // Checkpoint on the calling thread, then starts the log over when it could fold all of
    // it. Takes milliseconds (fsyncs); does not wait for other processes' readers.
    void Checkpoint() override;
    bool HasPendingWrites() const override;

    // Full path of the database file.
    const std::string& path() const;

private:
    struct Impl;
    explicit SqlitePrefsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Static facade over the current store. Until Use() is called the current store is an
// in-memory one, so nothing persists: the application must Use() a file store at start.
class PlayerPrefs {
public:
    // The integer under key, defaultValue when absent or a text.
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    // Stores an integer at once; false when it has not reached the file yet (kept pending,
    // already logged) or could not be stored at all.
    static bool SetInt(std::string_view key, std::int32_t value);
    // The text under key, defaultValue when absent or an integer.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    // Stores a text at once; false when the store failed (already logged).
    static bool SetString(std::string_view key, std::string_view value);
    // Whether key holds a value.
    static bool HasKey(std::string_view key);
    // Removes key.
    static bool DeleteKey(std::string_view key);
    // Removes every key.
    static bool DeleteAll();
    // Folds the file store's log into its database; for scene changes, not per frame.
    static void Checkpoint();
    // Whether accepted writes still wait for the file (full disk, foreign lock); per frame is fine.
    static bool HasPendingWrites();

    // Makes store the current one and destroys the previous; null installs a fresh memory
    // store. Call it while no other thread uses PlayerPrefs (at start, in test set-up).
    static void Use(std::unique_ptr<PrefsStore> store);
    // The current store.
    static PrefsStore& Current();
};

} // namespace eng
