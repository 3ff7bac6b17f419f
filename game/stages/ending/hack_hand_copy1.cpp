/*
 * Lets a separate hand mesh bend with another renderer's skeleton by swapping its bone references
 * at start, matched by object name.
 */
#include "game/stages/ending/hack_hand_copy1.h"

#include <string>
#include <unordered_map>

namespace Tessary::HyperCasual::Glacimel {

std::vector<eng::Ref<eng::Transform>> HACK_HandCopy1::MapBones(const std::vector<eng::Ref<eng::Transform>>& own,
                                                               const std::vector<eng::Ref<eng::Transform>>& target) {
    std::unordered_map<std::string, eng::Transform*> byName;
    // emplace keeps the first bone of a given name; later duplicates are ignored.
    for (const auto& bone : target)
        if (bone) byName.emplace(bone->gameObject()->name(), bone.get());
    std::vector<eng::Ref<eng::Transform>> mapped(own.size());
    for (size_t i = 0; i < own.size(); ++i) {
        const std::string name = own[i] ? own[i]->gameObject()->name() : std::string();
        auto it = byName.find(name);
        // Stops at the first miss: for bones A, B, C with B unknown, A is mapped while B and C
        // stay empty. An empty own entry is looked up under an empty name.
        if (it == byName.end()) {
            eng::Debug::Log("Unable to map bone \"" + name + "\" to target skeleton.");
            break;
        }
        mapped[i] = it->second;
    }
    return mapped;
}

void HACK_HandCopy1::Start() {
    auto* own = GetComponent<eng::SkinnedMeshRenderer>();
    if (!own || !TargetMeshRenderer) return;
    // Assigned even when only partly filled: the mapped bones still move the hand.
    own->bones = MapBones(own->bones, TargetMeshRenderer->bones);
}

} // namespace Tessary::HyperCasual::Glacimel
