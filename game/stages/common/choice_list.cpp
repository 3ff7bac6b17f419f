/*
 * Sorts a choice id into its list group; the checks run in order and the first match wins.
 */
#include "game/stages/common/choice_list.h"

#include <algorithm>

namespace Tessary::HyperCasual::Glacimel {

ChoiceGroup GroupOf(const std::string& id, const LevelKind& kind, const std::vector<std::string>& skipped) {
    if (kind.special) return id.find("special.") != std::string::npos ? ChoiceGroup::Special : ChoiceGroup::Owned;
    // Ownership is tested before the skipped list, so an owned id that was also skipped gets no
    // video badge.
    if (StageContext::Owned(id)) return ChoiceGroup::Owned;
    if (std::find(skipped.begin(), skipped.end(), id) != skipped.end() || StageContext::VideoByPrice(id))
        return ChoiceGroup::Video;
    return ChoiceGroup::Locked;
}

} // namespace Tessary::HyperCasual::Glacimel
