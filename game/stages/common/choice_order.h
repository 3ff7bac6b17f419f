// The order of a stage's choice list (bottles, candies, stencils): owned, video and
// locked entries interleaved in that order — the first of each group in turn, skipping
// groups that ran out — then the special entries moved to the front one by one (so the
// last special ends up first), then an optional entry moved in front of everything.
//
//   owned [A, B, C], video [D], locked [E, F]  ->  A, D, E, B, F, C
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

namespace Tessary::HyperCasual::Glacimel {

template <class T>
struct ChoiceGroups {
    std::vector<T> owned, video, locked, special;
};

template <class T>
std::vector<T> OrderChoices(const ChoiceGroups<T>& groups, std::optional<T> first = std::nullopt) {
    std::vector<T> out;
    out.reserve(groups.owned.size() + groups.video.size() + groups.locked.size() + groups.special.size());
    const std::vector<T>* lists[] = {&groups.owned, &groups.video, &groups.locked};
    for (size_t i = 0;; ++i) {
        bool any = false;
        for (const std::vector<T>* l : lists)
            if (i < l->size()) {
                out.push_back((*l)[i]);
                any = true;
            }
        if (!any) break;
    }
    for (const T& s : groups.special) {
        out.erase(std::remove(out.begin(), out.end(), s), out.end());
        out.insert(out.begin(), s);
    }
    if (first) {
        out.erase(std::remove(out.begin(), out.end(), *first), out.end());
        out.insert(out.begin(), *first);
    }
    return out;
}

} // namespace Tessary::HyperCasual::Glacimel
