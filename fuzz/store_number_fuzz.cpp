// Numbers read back from the store as text (a hand edit with quotes): any text either is a
// number held to the 32-bit range or is refused; plain decimal integers read as themselves,
// clamped.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "engine/prefs/detail/prefs_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> n = eng::detail::NumberFromText(text);
    // A plain run of digits with an optional minus sign is always a number.
    bool plain = !text.empty();
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] >= '0' && text[i] <= '9') && !(i == 0 && text[i] == '-' && text.size() > 1)) plain = false;
    if (!plain) return 0;
    if (!n) std::abort();
    long long wide = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (ec == std::errc()) {
        const long long lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
        if (*n != (wide < lo ? lo : wide > hi ? hi : wide)) std::abort();
    } else if (ec == std::errc::result_out_of_range) {
        const bool negative = text[0] == '-';
        if (*n != (negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max())) std::abort();
    }
    return 0;
}
