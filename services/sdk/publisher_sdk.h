// The publisher SDK: shared call log, and its analytics half.
//
// Index
//   kPublisherLogName            "publisher.jsonl"
//   OpenPublisherLog             the one writer every half of the SDK appends to
//   kGameEventTargets            the target set the game's analytics events go to (4)
//   IPublisherAnalytics          named events and game-progression events (fakeable)
//   PublisherAnalytics           turns every call into one record for an IRecordSink
//   RecordingPublisherAnalytics  the fake: keeps the records in memory
//
// The SDK is split into halves (analytics here; ads, consent, rating prompt and music
// requests in their own files), each built on a shared std::shared_ptr<IRecordSink>:
// OpenPublisherLog(dir) in the game, one RecordingSink in tests, so all of the SDK's
// calls land in one file in call order. Every half writes records of the same shape
// (the file adds "time" first):
//   {"kind": <"event"|"progression"|the half's own kind>, "name": <call or event name>,
//    "targets": <int, only where the call takes targets>,
//    "args": {<the call's own arguments>, left out when none},
//    "values": <the parameter map passed, unchanged; {} when null>}
// Analytics records: LogEvent -> kind "event", name = the event name, "targets", "args"
// {timed, internal} only when either is true. LevelUp {level}, MissionStarted
// {missionId}, MissionComplete, MissionFailed -> kind "progression", name = the call.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "services/sdk/jsonl_writer.h"
#include "services/sdk/record_sink.h"

namespace sdk {

// The file, in the data directory, that records every publisher-SDK call.
inline constexpr std::string_view kPublisherLogName = "publisher.jsonl";

// Opens (or creates) <directory>/publisher.jsonl. Share the result between the SDK's halves.
std::shared_ptr<JsonlWriter> OpenPublisherLog(const std::filesystem::path& directory,
                                              JsonlWriter::Options options = {});

// Our SDK's target bits: 1 its own dashboard, 2 attribution, 4 the analytics backend.
inline constexpr int kGameEventTargets = 4;

class IPublisherAnalytics {
public:
    virtual ~IPublisherAnalytics() = default;

    // A named analytics event for the services in targets; timed events measure a
    // duration, internal ones are the SDK's own bookkeeping.
    virtual void LogEvent(int targets, std::string_view name, const nlohmann::ordered_json& params,
                          bool timed, bool internal) = 0;
    // Game progression: the player reached level.
    virtual void LevelUp(int level, const nlohmann::ordered_json& params) = 0;
    // Game progression: mission missionId started.
    virtual void MissionStarted(int missionId, const nlohmann::ordered_json& params) = 0;
    // Game progression: the current mission was completed.
    virtual void MissionComplete(const nlohmann::ordered_json& params) = 0;
    // Game progression: the current mission was failed.
    virtual void MissionFailed(const nlohmann::ordered_json& params) = 0;
};

// Builds one record per call (shape in the header comment) and hands it to a sink.
class PublisherAnalytics : public IPublisherAnalytics {
public:
    // log receives every record; usually the shared OpenPublisherLog writer.
    explicit PublisherAnalytics(std::shared_ptr<IRecordSink> log);

    void LogEvent(int targets, std::string_view name, const nlohmann::ordered_json& params, bool timed,
                  bool internal) override;
    void LevelUp(int level, const nlohmann::ordered_json& params) override;
    void MissionStarted(int missionId, const nlohmann::ordered_json& params) override;
    void MissionComplete(const nlohmann::ordered_json& params) override;
    void MissionFailed(const nlohmann::ordered_json& params) override;

private:
    std::shared_ptr<IRecordSink> log_;
};

// The fake: a PublisherAnalytics over its own RecordingSink (or one shared with other fakes).
class RecordingPublisherAnalytics final : public PublisherAnalytics {
public:
    explicit RecordingPublisherAnalytics(
        std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>())
        : PublisherAnalytics(sink), sink_(std::move(sink)) {}
    // Every record so far, in call order.
    std::vector<Record> Records() const { return sink_->Records(); }
    // The records named name (event name or progression call), in call order.
    std::vector<Record> Named(std::string_view name) const { return sink_->Named(name); }
    // Forgets the records.
    void Clear() { sink_->Clear(); }
    // The sink, to share it with the SDK's other fakes.
    const std::shared_ptr<RecordingSink>& Sink() const { return sink_; }

private:
    std::shared_ptr<RecordingSink> sink_;
};

// Builds a record of the shared shape; for the SDK's halves. No targets leaves it out,
// a null args leaves "args" out, a null values is written as {}.
Record MakePublisherRecord(std::string_view kind, std::string_view name, std::optional<int> targets,
                           nlohmann::ordered_json args, const nlohmann::ordered_json& values);

} // namespace sdk
