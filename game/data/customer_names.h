// The naming scheme of customers: a customer template's name carries its kind.
//
//   IsSpecialCustomer   a special (VIP) customer: the name contains "Special_"
//   IsBonusCustomer     the bonus-level customer: the lower-cased name contains "gift"
//   SpecialName         the special name linking a VIP to its rewards, items and truck art
#pragma once

#include <string>
#include <string_view>

namespace Tessary::HyperCasual::Glacimel {

// Whether the name contains "Special_" (case-sensitive).
bool IsSpecialCustomer(std::string_view customerName);
// Whether the lower-cased name contains "gift".
bool IsBonusCustomer(std::string_view customerName);
// Splits the name at every "Special_" and drops empty pieces: one piece left gives that
// piece, two or more give the second, none gives empty text; the result is lower-cased.
// "Special_Dragon" -> "dragon", "Prefix Special_Dragon" -> "dragon", "Special_" -> "".
std::string SpecialName(std::string_view customerName);
// ASCII lower case, as the name tests of the game use it.
std::string ToLower(std::string_view text);

} // namespace Tessary::HyperCasual::Glacimel
