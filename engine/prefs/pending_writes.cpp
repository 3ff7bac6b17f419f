/*
 * Collects the latest change for each key until a batch of them has been written. The owner takes
 * a Copy, writes it, and passes the same batch to Settle, which drops only what the file now
 * holds.
 */
#include "engine/prefs/detail/pending_writes.h"

namespace eng::detail {

void PendingWrites::Set(std::string_view key, Value value) {
    auto it = writes_.find(key);
    if (it == writes_.end()) {
        writes_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

void PendingWrites::Delete(std::string_view key) {
    auto it = writes_.find(key);
    if (it == writes_.end()) {
        // An empty value is a deletion still to be written, which differs from having no entry.
        writes_.emplace(std::string(key), std::nullopt);
    } else {
        it->second.reset();
    }
}

void PendingWrites::DeleteAll() {
    writes_.clear();
    deleteAll_ = true;
    ++deleteAllStamp_;
}

PendingWrites::Batch PendingWrites::Copy() const {
    Batch batch;
    batch.deleteAll = deleteAll_;
    batch.deleteAllStamp = deleteAllStamp_;
    batch.writes.assign(writes_.begin(), writes_.end());
    return batch;
}

void PendingWrites::Settle(const Batch& batch) {
    if (batch.deleteAll && deleteAll_ && batch.deleteAllStamp == deleteAllStamp_) deleteAll_ = false;
    // A DeleteAll since the copy cleared the map; what is there now came after it.
    if (batch.deleteAllStamp != deleteAllStamp_) return;
    for (const auto& [key, value] : batch.writes) {
        auto it = writes_.find(key);
        // If the batch wrote 5 and the key has since become 7, the 7 stays pending; an unchanged 5
        // is dropped.
        if (it != writes_.end() && it->second == value) writes_.erase(it);
    }
}

} // namespace eng::detail
