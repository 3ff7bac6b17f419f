/*
 * Turns stored numbers and texts into 32-bit integers and logs reads that find the wrong type.
 * Out-of-range numbers clamp to the nearest limit instead of wrapping. Text is trimmed, screened
 * to decimal characters, parsed as a double and passed through the double clamp, so " 2.9 " reads
 * as 2 and "1e10" as INT32_MAX. An empty result means there was no number to read.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/debug.h"
#include "engine/prefs/detail/prefs_values.h"

namespace eng::detail {

std::optional<std::int32_t> ClampToInt32(double x) {
    if (std::isnan(x)) return std::nullopt;
    // Both limits are tested before the cast, because casting a double outside the int32 range is
    // undefined behaviour.
    if (x >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (x <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

std::int32_t ClampToInt32(std::int64_t x) {
    if (x > INT32_MAX) return INT32_MAX;
    if (x < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

std::optional<std::int32_t> NumberFromText(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    // Decimal notation only: strtod alone would also take "inf", "nan" and hex.
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    // Turns away "", "-" and "e"; past here the text is not empty, so front() is valid.
    if (!digit) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1); // from_chars takes only a minus
    double value = 0.0;
    // from_chars, not strtod: the C locale's decimal mark must not decide what a store holds.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial parse is refused: "1.2.3" stops at the second point.
    if (end != text.data() + text.size()) return std::nullopt;
    // from_chars leaves value untouched here, so the text decides: "1e-400" gives 0, "-1e400"
    // gives INT32_MIN.
    if (ec == std::errc::result_out_of_range) {
        const bool tiny = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        return tiny ? 0 : text.front() == '-' ? INT32_MIN : INT32_MAX;
    }
    if (ec != std::errc()) return std::nullopt;
    return ClampToInt32(value);
}

void MistypedReads::Warn(std::string_view key, std::string_view found, std::string_view wanted) {
    {
        // The lock covers only the lookup and insert, so logging never holds it; a key warns once,
        // whatever types later reads want.
        std::lock_guard lock(mutex_);
        if (warned_.find(key) != warned_.end()) return;
        warned_.emplace(key);
    }
    Debug::LogWarning("prefs: '" + std::string(key.substr(0, 128)) + "' holds " + std::string(found) + ", not " +
                      std::string(wanted) + "; it reads as the default and stays stored until the game writes it");
}

} // namespace eng::detail
