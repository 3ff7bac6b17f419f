/*
 * Reads a customer's kind and special name out of the template name by substring tests. The
 * special test is case-sensitive while the gift test lower-cases first, so they tolerate different
 * spellings.
 */
#include "game/data/customer_names.h"

#include <cctype>
#include <vector>

namespace Tessary::HyperCasual::Glacimel {

namespace {
constexpr std::string_view kSpecialMarker = "Special_";
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    // The unsigned cast matters: std::tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsSpecialCustomer(std::string_view customerName) { return customerName.find(kSpecialMarker) != std::string_view::npos; }

bool IsBonusCustomer(std::string_view customerName) { return ToLower(customerName).find("gift") != std::string::npos; }

std::string SpecialName(std::string_view customerName) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = customerName.find(kSpecialMarker, start);
        const std::size_t end = at == std::string_view::npos ? customerName.size() : at;
        // A leading marker leaves no piece: for "Special_A" the first cut is empty, start moves to
        // 8 and "A" is kept.
        if (end > start) pieces.push_back(customerName.substr(start, end - start));
        if (at == std::string_view::npos) break;
        start = at + kSpecialMarker.size();
    }
    if (pieces.empty()) return {};
    return ToLower(pieces.size() == 1 ? pieces[0] : pieces[1]);
}

} // namespace Tessary::HyperCasual::Glacimel
