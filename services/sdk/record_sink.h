// Where the SDKs put what they were asked to do: one JSON object per call.
//
// Index
//   Record          an ordered JSON object (keys keep insertion order)
//   IRecordSink     receives one record per SDK call; JsonlWriter is the file-backed one
//   RecordingSink   keeps records in memory, for tests (thread-safe)
//   JsonFloat       a float as the double a reader expects (0.1f -> 0.1, not 0.100000001)
//
// Every SDK here builds its records the same way whether they go to a file or to a
// RecordingSink, so a test against the fake sees exactly what the file would hold
// (minus the "time" stamp, which the file writer adds).
#pragma once

#include <mutex>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk {

// A JSON object whose keys keep the order they were inserted in.
using Record = nlohmann::ordered_json;

// Receives one record per SDK call. Implementations must be thread-safe.
class IRecordSink {
public:
    virtual ~IRecordSink() = default;
    // Stores one record (a JSON object); false when it could not be stored.
    virtual bool Emit(const Record& record) = 0;
};

// Keeps every record in memory, in call order.
class RecordingSink final : public IRecordSink {
public:
    // Appends a copy of record.
    bool Emit(const Record& record) override {
        std::lock_guard lock(mutex_);
        records_.push_back(record);
        return true;
    }
    // A snapshot of every record so far.
    std::vector<Record> Records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    // The records whose "name" equals name, in call order.
    std::vector<Record> Named(std::string_view name) const {
        std::lock_guard lock(mutex_);
        std::vector<Record> out;
        for (const Record& r : records_) {
            if (r.contains("name") && r["name"].is_string() &&
                r["name"].get_ref<const std::string&>() == name) {
                out.push_back(r);
            }
        }
        return out;
    }
    // Forgets every record.
    void Clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

// The shortest decimal that reads back as value, as a double: JSON numbers are doubles,
// and widening 0.1f directly would print 0.10000000149011612.
double JsonFloat(float value);

} // namespace sdk
