/*
 * Formats whole numbers with digit grouping in one shared locale. The locale is chosen on first
 * use, from the user's settings if they group digits and otherwise from a fixed comma style, and
 * SetNumberLocale can replace it at any time.
 */
#include "template/ui/number_format.h"

#include <fmt/format.h>

#include <exception>
#include <optional>

namespace Tessary::HyperCasual {

namespace {

struct InvariantPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    char do_decimal_point() const override { return '.'; }
    // One group size of three, which repeats: 1234567 becomes 1,234,567.
    std::string do_grouping() const override { return "\3"; }
};

std::locale FromEnvironment() {
    try {
        std::locale user("");
        const auto& punct = std::use_facet<std::numpunct<char>>(user);
        // A locale without grouping would print plain digits, so it is passed over.
        if (!punct.grouping().empty() && punct.grouping()[0] > 0)
            return user;
    } catch (const std::exception&) {
        // LANG names a locale that is not installed: fall through to the invariant one.
    }
    return InvariantNumberLocale();
}

std::optional<std::locale>& Current() {
    static std::optional<std::locale> locale;
    return locale;
}

} // namespace

std::locale InvariantNumberLocale() {
    // The locale takes ownership of the facet and deletes it with its last copy.
    return std::locale(std::locale::classic(), new InvariantPunct);
}

const std::locale& NumberLocale() {
    auto& l = Current();
    // Setting a locale before the first call means the environment is not consulted.
    if (!l)
        l = FromEnvironment();
    return *l;
}

void SetNumberLocale(const std::locale& locale) {
    Current() = locale;
}

std::string FormatN0(long long value) {
    return fmt::format(NumberLocale(), "{:L}", value);
}

} // namespace Tessary::HyperCasual
