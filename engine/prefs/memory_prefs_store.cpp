/*
 * Keeps the values in an ordered map of integers and texts behind one mutex, which every read and
 * write holds for its whole length. Writes replace both value and type, and they report true since
 * there is no file to fail. Reads convert where the shared rules allow it, and otherwise warn and
 * give the caller's default.
 */
#include <map>
#include <mutex>
#include <variant>

#include "engine/prefs/detail/prefs_values.h"
#include "engine/prefs/prefs.h"

namespace eng {

struct MemoryPrefsStore::Impl {
    using Value = std::variant<std::int32_t, std::string>;
    mutable std::mutex mutex;
    // std::less<> lets string_view keys look up without building a string.
    std::map<std::string, Value, std::less<>> values;
    detail::MistypedReads mistyped;
};

MemoryPrefsStore::MemoryPrefsStore() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
MemoryPrefsStore::~MemoryPrefsStore() = default;

std::int32_t MemoryPrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    if (const std::int32_t* v = std::get_if<std::int32_t>(&it->second)) return *v;
    // A text such as "12.0" reads as 12, but the stored text stays as it is, so GetString still
    // returns "12.0".
    if (auto n = detail::NumberFromText(std::get<std::string>(it->second))) return *n;
    impl_->mistyped.Warn(key, "a text", "an integer");
    return defaultValue;
}

std::string MemoryPrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::string(defaultValue);
    // There is no conversion the other way: a stored integer does not read as text, it gives the
    // default and a warning.
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    impl_->mistyped.Warn(key, "an integer", "a text");
    return std::string(defaultValue);
}

bool MemoryPrefsStore::SetInt(std::string_view key, std::int32_t value) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) {
        impl_->values.emplace(std::string(key), value);
    } else {
        // Assigning to the variant also switches its type, so a key that held a text now holds an
        // integer.
        it->second = value;
    }
    return true;
}

bool MemoryPrefsStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) {
        impl_->values.emplace(std::string(key), std::string(value));
    } else {
        it->second = std::string(value);
    }
    return true;
}

bool MemoryPrefsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->values.find(key) != impl_->values.end();
}

bool MemoryPrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it != impl_->values.end()) impl_->values.erase(it);
    return true;
}

bool MemoryPrefsStore::DeleteAll() {
    std::lock_guard lock(impl_->mutex);
    impl_->values.clear();
    return true;
}

std::vector<std::string> MemoryPrefsStore::Keys(std::string_view prefix) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> keys;
    // The map is ordered by bytes, so the keys with this prefix form one run.
    for (auto it = impl_->values.lower_bound(prefix); it != impl_->values.end(); ++it) {
        // With the prefix "a." and the keys "a.x", "a.y" and "b", the walk starts at "a.x" and
        // stops at "b". An empty prefix matches every key.
        if (!it->first.starts_with(prefix)) break;
        keys.push_back(it->first);
    }
    return keys;
}

} // namespace eng
