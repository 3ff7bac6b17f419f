/*
 * Turns each analytics call into one JSON record and passes it to a sink at once. The event
 * methods are thin: they pack their own arguments into a small object and leave the rest to Send,
 * which adds the user id, kind, name and the caller's values. The user id and the two start-up
 * flags are the state guarded by mutex_; the flags only feed IsInitialized and hold no event back.
 * JsonlAnalyticsPackage supplies a file writer as the sink and adds no event logic.
 */
#include "services/sdk/analytics_package.h"

#include <cassert>

namespace sdk {

// Any value other than Hard, even one outside the enum, comes out as "soft".
std::string_view CurrencyKindName(CurrencyKind kind) {
    return kind == CurrencyKind::Hard ? "hard" : "soft";
}

AnalyticsPackage::AnalyticsPackage(std::shared_ptr<IRecordSink> sink) : sink_(std::move(sink)) {
    assert(sink_ && "AnalyticsPackage needs a sink");
}

// args is taken by value so that it can be moved into the record; a null one means the event has
// no arguments. values is a pointer so that no map at all (nullptr, as the controls pass) stays
// distinct from a null map, which is written as {}.
void AnalyticsPackage::Send(std::string_view kind, std::string_view name, ValueMap args,
                            const ValueMap* values) {
    assert((values == nullptr || values->is_null() || values->is_object()) &&
           "event values must be an object");
    Record record = Record::object();
    {
        // The lock covers only the read of userId_, so the sink runs without mutex_ held and a
        // slow write does not stall SetUserId.
        std::lock_guard lock(mutex_);
        record["user"] = userId_;
    }
    record["kind"] = kind;
    record["name"] = name;
    if (!args.is_null())
        record["args"] = std::move(args);
    if (values != nullptr)
        record["values"] = values->is_null() ? ValueMap::object() : *values;
    sink_->Emit(record);
}

void AnalyticsPackage::InitializeOnStartup() {
    {
        std::lock_guard lock(mutex_);
        startupCalled_ = true;
    }
    Send("control", "InitializeOnStartup", nullptr, nullptr);
}

void AnalyticsPackage::ResumeInitialization() {
    {
        std::lock_guard lock(mutex_);
        resumed_ = true;
    }
    Send("control", "ResumeInitialization", nullptr, nullptr);
}

// userId_ changes before Send reads it, so the control record already carries the new id:
// SetUserId("u7") gives "user": "u7" as well as "userId": "u7" in args.
void AnalyticsPackage::SetUserId(std::string_view userId) {
    {
        std::lock_guard lock(mutex_);
        userId_ = userId;
    }
    Send("control", "SetUserId", {{"userId", userId}}, nullptr);
}

// The two start-up calls may come in either order, and neither flag is ever reset.
bool AnalyticsPackage::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return startupCalled_ && resumed_;
}

std::string AnalyticsPackage::UserId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

void AnalyticsPackage::GameStart(const ValueMap& userData) {
    Send("standard", "GameStart", nullptr, &userData);
}

void AnalyticsPackage::GameOver(std::string_view levelName, const ValueMap& userData) {
    Send("standard", "GameOver", {{"levelName", levelName}}, &userData);
}

void AnalyticsPackage::LevelStart(int level, const ValueMap& userData) {
    Send("standard", "LevelStart", {{"level", level}}, &userData);
}

void AnalyticsPackage::LevelComplete(int level, const ValueMap& userData) {
    Send("standard", "LevelComplete", {{"level", level}}, &userData);
}

void AnalyticsPackage::LevelFail(int level, const ValueMap& userData) {
    Send("standard", "LevelFail", {{"level", level}}, &userData);
}

void AnalyticsPackage::StoreItemClick(std::string_view itemId, bool isPremium, const ValueMap& userData) {
    Send("standard", "StoreItemClick", {{"itemId", itemId}, {"isPremium", isPremium}}, &userData);
}

void AnalyticsPackage::ItemAcquired(CurrencyKind currency, std::string_view itemId, float amount,
                                    std::string_view context, const ValueMap& userData) {
    Send("standard", "ItemAcquired",
         {{"currency", CurrencyKindName(currency)},
          {"itemId", itemId},
          {"amount", JsonFloat(amount)},
          {"context", context}},
         &userData);
}

void AnalyticsPackage::ItemSpent(CurrencyKind currency, std::string_view itemId, float amount,
                                 std::string_view context, const ValueMap& userData) {
    Send("standard", "ItemSpent",
         {{"currency", CurrencyKindName(currency)},
          {"itemId", itemId},
          {"amount", JsonFloat(amount)},
          {"context", context}},
         &userData);
}

void AnalyticsPackage::AchievementStep(std::string_view achievementId, int step, const ValueMap& userData) {
    Send("standard", "AchievementStep", {{"achievementId", achievementId}, {"step", step}}, &userData);
}

void AnalyticsPackage::AchievementUnlocked(std::string_view achievementId, const ValueMap& userData) {
    Send("standard", "AchievementUnlocked", {{"achievementId", achievementId}}, &userData);
}

void AnalyticsPackage::Transaction(std::string_view itemId, std::string_view currency, float price,
                                   const ValueMap& userData) {
    Send("standard", "Transaction", {{"itemId", itemId}, {"currency", currency}, {"price", JsonFloat(price)}},
         &userData);
}

// The name is not checked against the standard ones; a custom "GameStart" is told apart only by
// its kind.
void AnalyticsPackage::CustomEvent(std::string_view name, const ValueMap& values) {
    Send("custom", name, nullptr, &values);
}

JsonlAnalyticsPackage::JsonlAnalyticsPackage(const std::filesystem::path& directory,
                                             JsonlWriter::Options options)
    : JsonlAnalyticsPackage(std::make_shared<JsonlWriter>(directory / kFileName, std::move(options))) {}

// The base is initialised first and copies the pointer; only then is it moved into writer_. Both
// share one writer, the base seeing it as a plain sink.
JsonlAnalyticsPackage::JsonlAnalyticsPackage(std::shared_ptr<JsonlWriter> writer)
    : AnalyticsPackage(writer), writer_(std::move(writer)) {}

} // namespace sdk
