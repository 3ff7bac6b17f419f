// HACK_HandCopy1: a separate hand mesh skinned to the customer's skeleton. At start it
// rebinds its own bones to the same-named bones of TargetMeshRenderer, so the hand bends
// with the rig it is drawn over.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

class HACK_HandCopy1 : public eng::Behaviour {
public:
    eng::Ref<eng::SkinnedMeshRenderer> TargetMeshRenderer;

    // A bone array as long as `own`: for each of its bones, in order, the bone of `target`
    // with the same object name. At the first name without a match it logs
    // `Unable to map bone "<name>" to target skeleton.` and leaves that entry and the rest
    // empty.
    static std::vector<eng::Ref<eng::Transform>> MapBones(const std::vector<eng::Ref<eng::Transform>>& own,
                                                          const std::vector<eng::Ref<eng::Transform>>& target);

protected:
    // Rebinds this object's skinned renderer to the target's skeleton.
    void Start() override;
};

} // namespace Tessary::HyperCasual::Glacimel
