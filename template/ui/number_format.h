// Number captions: "N0" formatting (no decimals, thousands separators of the locale).
#pragma once

#include <locale>
#include <string>

namespace Tessary::HyperCasual {

// value with the number locale's thousands separators: 12345 -> "12,345".
std::string FormatN0(long long value);
// The locale numbers are shown in: the player's own (from the environment) when it
// groups digits, else the invariant one, which groups by three with ",".
const std::locale& NumberLocale();
// Replaces the number locale (tests; a language setting).
void SetNumberLocale(const std::locale& locale);
// The invariant number locale: "," every three digits, "." for decimals.
std::locale InvariantNumberLocale();

} // namespace Tessary::HyperCasual
