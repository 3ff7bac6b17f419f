/*
 * Forwards each static call to one process-wide store, which is created in memory on first use if
 * none was chosen. The holder's mutex guards only the choice of store; the call itself runs after
 * it is released, relying on the store's own locking.
 */
#include <mutex>

#include "engine/prefs/prefs.h"

namespace eng {

namespace {

struct Holder {
    std::mutex mutex;
    std::unique_ptr<PrefsStore> store;
};

Holder& TheHolder() {
    // A local static is built on first call, and the language makes that safe between threads.
    static Holder h;
    return h;
}

} // namespace

PrefsStore& PlayerPrefs::Current() {
    Holder& h = TheHolder();
    std::lock_guard lock(h.mutex);
    if (!h.store) h.store = std::make_unique<MemoryPrefsStore>();
    // The reference outlives the lock, so it dangles once Use replaces the store; do not keep it
    // across that call.
    return *h.store;
}

void PlayerPrefs::Use(std::unique_ptr<PrefsStore> store) {
    Holder& h = TheHolder();
    std::unique_ptr<PrefsStore> previous;
    {
        std::lock_guard lock(h.mutex);
        previous = std::move(h.store);
        h.store = store ? std::move(store) : std::make_unique<MemoryPrefsStore>();
    }
    // The previous store closes outside the lock: a file store's close checkpoints.
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Current().GetInt(key, defaultValue);
}

bool PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { return Current().SetInt(key, value); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Current().GetString(key, defaultValue);
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return Current().SetString(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) { return Current().HasKey(key); }
bool PlayerPrefs::DeleteKey(std::string_view key) { return Current().DeleteKey(key); }
bool PlayerPrefs::DeleteAll() { return Current().DeleteAll(); }
void PlayerPrefs::Checkpoint() { Current().Checkpoint(); }
bool PlayerPrefs::HasPendingWrites() { return Current().HasPendingWrites(); }

} // namespace eng
