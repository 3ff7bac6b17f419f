/*
 * Gives the SDK's calls one record layout and forwards the analytics calls to a shared sink. Each
 * PublisherAnalytics method only chooses the kind, name and arguments, then passes the result of
 * MakePublisherRecord to Emit. The class holds no state besides the sink pointer.
 */
#include "services/sdk/publisher_sdk.h"

#include <cassert>

namespace sdk {

std::shared_ptr<JsonlWriter> OpenPublisherLog(const std::filesystem::path& directory,
                                              JsonlWriter::Options options) {
    return std::make_shared<JsonlWriter>(directory / kPublisherLogName, std::move(options));
}

Record MakePublisherRecord(std::string_view kind, std::string_view name, std::optional<int> targets,
                           nlohmann::ordered_json args, const nlohmann::ordered_json& values) {
    assert((values.is_null() || values.is_object()) && "publisher parameters must be an object");
    // Keys keep insertion order, so the order of the assignments below is the order in the log:
    // kind, name, targets, args, values.
    Record record = Record::object();
    record["kind"] = kind;
    record["name"] = name;
    if (targets)
        record["targets"] = *targets;
    if (!args.is_null())
        record["args"] = std::move(args);
    // Unlike args, this key is never left out, so a reader finds it in each record even when the
    // call had no parameters.
    record["values"] = values.is_null() ? nlohmann::ordered_json::object() : values;
    return record;
}

PublisherAnalytics::PublisherAnalytics(std::shared_ptr<IRecordSink> log) : log_(std::move(log)) {
    assert(log_ && "PublisherAnalytics needs a log");
}

void PublisherAnalytics::LogEvent(int targets, std::string_view name, const nlohmann::ordered_json& params,
                                  bool timed, bool internal) {
    // Null tells MakePublisherRecord to leave "args" out, which is the case when both flags are
    // false.
    nlohmann::ordered_json args = nullptr;
    // One true flag writes both: a timed, non-internal event gets {"timed": true, "internal":
    // false}.
    if (timed || internal)
        args = {{"timed", timed}, {"internal", internal}};
    log_->Emit(MakePublisherRecord("event", name, targets, std::move(args), params));
}

void PublisherAnalytics::LevelUp(int level, const nlohmann::ordered_json& params) {
    log_->Emit(MakePublisherRecord("progression", "LevelUp", std::nullopt, {{"level", level}}, params));
}

void PublisherAnalytics::MissionStarted(int missionId, const nlohmann::ordered_json& params) {
    log_->Emit(MakePublisherRecord("progression", "MissionStarted", std::nullopt, {{"missionId", missionId}},
                                   params));
}

void PublisherAnalytics::MissionComplete(const nlohmann::ordered_json& params) {
    log_->Emit(MakePublisherRecord("progression", "MissionComplete", std::nullopt, nullptr, params));
}

void PublisherAnalytics::MissionFailed(const nlohmann::ordered_json& params) {
    log_->Emit(MakePublisherRecord("progression", "MissionFailed", std::nullopt, nullptr, params));
}

} // namespace sdk
