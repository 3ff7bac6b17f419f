// The analytics package: standard and custom events tagged with a user id.
//
// Index
//   ValueMap                    an event's user-data / values map (ordered JSON object)
//   CurrencyKind                soft or hard currency of an item event
//   IAnalyticsPackage           what the game's analytics handler calls (fakeable)
//   AnalyticsPackage            turns every call into one record for an IRecordSink
//   JsonlAnalyticsPackage       the real package: <dir>/analytics.jsonl
//   RecordingAnalyticsPackage   the fake: keeps the records in memory
//
// Record of each call, in key order (the file adds "time" first):
//   {"user": <id from SetUserId, "" before>, "kind": "standard"|"custom"|"control",
//    "name": <event name>, "args": {<the call's own arguments>}, "values": <the map passed>}
// "args" is left out when the call has none; "values" is the caller's map unchanged
// ({} when null), so a reader can tell the game's values from the event's arguments.
// Standard names: "GameStart", "GameOver" {levelName}, "LevelStart"/"LevelComplete"/
// "LevelFail" {level}, "StoreItemClick" {itemId, isPremium}, "ItemAcquired"/"ItemSpent"
// {currency: "soft"|"hard", itemId, amount, context}, "AchievementStep" {achievementId,
// step}, "AchievementUnlocked" {achievementId}, "Transaction" {itemId, currency, price}.
// Controls ("kind": "control", no values): "InitializeOnStartup", "ResumeInitialization",
// "SetUserId" {userId}. Events sent before initialisation are written at once, never held.
//
// Calls are thread-safe; the game sends them from its main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "services/sdk/jsonl_writer.h"
#include "services/sdk/record_sink.h"

namespace sdk {

// An event's map of values: a JSON object that keeps insertion order.
using ValueMap = nlohmann::ordered_json;

// The currency an item event is counted in.
enum class CurrencyKind { Soft, Hard };

// "soft" or "hard".
std::string_view CurrencyKindName(CurrencyKind kind);

class IAnalyticsPackage {
public:
    virtual ~IAnalyticsPackage() = default;

    // Start-up control: initialise the package as the application starts.
    virtual void InitializeOnStartup() = 0;
    // Start-up control: finish an initialisation that was deferred.
    virtual void ResumeInitialization() = 0;
    // Tags every later event with userId.
    virtual void SetUserId(std::string_view userId) = 0;

    // The session began.
    virtual void GameStart(const ValueMap& userData) = 0;
    // The session ended; levelName names where it ended.
    virtual void GameOver(std::string_view levelName, const ValueMap& userData) = 0;
    // Level number level started.
    virtual void LevelStart(int level, const ValueMap& userData) = 0;
    // Level number level was completed.
    virtual void LevelComplete(int level, const ValueMap& userData) = 0;
    // Level number level was failed.
    virtual void LevelFail(int level, const ValueMap& userData) = 0;
    // A store item was clicked.
    virtual void StoreItemClick(std::string_view itemId, bool isPremium, const ValueMap& userData) = 0;
    // amount of itemId was gained in the given currency; context names the transaction.
    virtual void ItemAcquired(CurrencyKind currency, std::string_view itemId, float amount,
                              std::string_view context, const ValueMap& userData) = 0;
    // amount of itemId was spent in the given currency; context names the transaction.
    virtual void ItemSpent(CurrencyKind currency, std::string_view itemId, float amount,
                           std::string_view context, const ValueMap& userData) = 0;
    // Achievement achievementId reached step.
    virtual void AchievementStep(std::string_view achievementId, int step, const ValueMap& userData) = 0;
    // Achievement achievementId was unlocked.
    virtual void AchievementUnlocked(std::string_view achievementId, const ValueMap& userData) = 0;
    // itemId was bought for price in currency.
    virtual void Transaction(std::string_view itemId, std::string_view currency, float price,
                             const ValueMap& userData) = 0;
    // A custom event by name; values already holds the user data.
    virtual void CustomEvent(std::string_view name, const ValueMap& values) = 0;
};

// Builds one record per call (shape in the header comment) and hands it to a sink.
class AnalyticsPackage : public IAnalyticsPackage {
public:
    // sink receives every record; it must outlive the package (shared ownership).
    explicit AnalyticsPackage(std::shared_ptr<IRecordSink> sink);

    void InitializeOnStartup() override;
    void ResumeInitialization() override;
    void SetUserId(std::string_view userId) override;
    void GameStart(const ValueMap& userData) override;
    void GameOver(std::string_view levelName, const ValueMap& userData) override;
    void LevelStart(int level, const ValueMap& userData) override;
    void LevelComplete(int level, const ValueMap& userData) override;
    void LevelFail(int level, const ValueMap& userData) override;
    void StoreItemClick(std::string_view itemId, bool isPremium, const ValueMap& userData) override;
    void ItemAcquired(CurrencyKind currency, std::string_view itemId, float amount, std::string_view context,
                      const ValueMap& userData) override;
    void ItemSpent(CurrencyKind currency, std::string_view itemId, float amount, std::string_view context,
                   const ValueMap& userData) override;
    void AchievementStep(std::string_view achievementId, int step, const ValueMap& userData) override;
    void AchievementUnlocked(std::string_view achievementId, const ValueMap& userData) override;
    void Transaction(std::string_view itemId, std::string_view currency, float price,
                     const ValueMap& userData) override;
    void CustomEvent(std::string_view name, const ValueMap& values) override;

    // True once both InitializeOnStartup and ResumeInitialization have been called.
    bool IsInitialized() const;
    // The id set by SetUserId ("" before).
    std::string UserId() const;

private:
    void Send(std::string_view kind, std::string_view name, ValueMap args, const ValueMap* values);

    std::shared_ptr<IRecordSink> sink_;
    mutable std::mutex mutex_;
    std::string userId_;
    bool startupCalled_ = false;
    bool resumed_ = false;
};

// The real package: appends every call to <directory>/analytics.jsonl.
class JsonlAnalyticsPackage final : public AnalyticsPackage {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    // Opens (or creates) <directory>/analytics.jsonl; a failure is logged and events are dropped.
    explicit JsonlAnalyticsPackage(const std::filesystem::path& directory, JsonlWriter::Options options = {});
    // The writer, to check IsOpen() or Path().
    const JsonlWriter& Writer() const { return *writer_; }

private:
    JsonlAnalyticsPackage(std::shared_ptr<JsonlWriter> writer);
    std::shared_ptr<JsonlWriter> writer_;
};

// The fake: keeps every record in memory.
class RecordingAnalyticsPackage final : public AnalyticsPackage {
public:
    RecordingAnalyticsPackage() : RecordingAnalyticsPackage(std::make_shared<RecordingSink>()) {}
    // Every record so far, in call order (controls included).
    std::vector<Record> Records() const { return sink_->Records(); }
    // The records named name, in call order.
    std::vector<Record> Named(std::string_view name) const { return sink_->Named(name); }
    // Forgets the records (the user id and initialisation state stay).
    void Clear() { sink_->Clear(); }

private:
    explicit RecordingAnalyticsPackage(std::shared_ptr<RecordingSink> sink)
        : AnalyticsPackage(sink), sink_(sink) {}
    std::shared_ptr<RecordingSink> sink_;
};

} // namespace sdk
