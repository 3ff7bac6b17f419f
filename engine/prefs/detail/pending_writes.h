// Writes the file store could not make yet (a full disk, another process's lock), kept so
// that they land once the file takes them again. Internal to engine/prefs. Not thread-safe:
// the store's mutex guards it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng::detail {

class PendingWrites {
public:
    using Value = std::variant<std::int32_t, std::string>;

    // What one attempt writes: the table emptied first when deleteAll, then each key set to
    // its value, or deleted when the value is empty. A copy, so the attempt can run while
    // the game goes on writing.
    struct Batch {
        bool deleteAll = false;
        std::uint64_t deleteAllStamp = 0;
        std::vector<std::pair<std::string, std::optional<Value>>> writes;
    };

    bool empty() const { return !deleteAll_ && writes_.empty(); }
    // Changes waiting, a DeleteAll counting as one.
    std::size_t size() const { return writes_.size() + (deleteAll_ ? 1 : 0); }

    void Set(std::string_view key, Value value);
    void Delete(std::string_view key);
    // Replaces everything pending: after it, only later writes matter.
    void DeleteAll();

    Batch Copy() const;
    // Forgets what batch wrote once it is in the file, keeping every key written again
    // (to another value) while the batch was being written.
    void Settle(const Batch& batch);

private:
    std::map<std::string, std::optional<Value>, std::less<>> writes_;
    bool deleteAll_ = false;
    std::uint64_t deleteAllStamp_ = 0;
};

} // namespace eng::detail
