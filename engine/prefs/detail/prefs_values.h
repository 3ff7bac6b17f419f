// How stored values read back: the rules both stores share. Internal to engine/prefs.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace eng::detail {

// x held to the 32-bit range, fractions dropped toward zero; nullopt for NaN.
std::optional<std::int32_t> ClampToInt32(double x);
std::int32_t ClampToInt32(std::int64_t x);

// The integer a text stands for when it is a plain decimal number ("57", " -3 ", "1e3",
// "12.0"), held to the 32-bit range; nullopt for anything else (words, hex, "inf", "").
// What a hand edit of the store with quotes around a number gives.
std::optional<std::int32_t> NumberFromText(std::string_view text);

// Logs one warning per key for reads that found a value they cannot use, so a damaged key
// read every frame does not flood the log.
class MistypedReads {
public:
    void Warn(std::string_view key, std::string_view found, std::string_view wanted);

private:
    std::mutex mutex_;
    std::set<std::string, std::less<>> warned_;
};

} // namespace eng::detail
