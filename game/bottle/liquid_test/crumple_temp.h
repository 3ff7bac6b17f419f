// crumpleTemp: squashing a liquid container with the mouse. While the pointer drags on
// it the crumple value grows with the frame time until past 1, drives "_crumpleAmt" on
// the liquid material and, × 100, blend shape 0 of each listed renderer. Needs a
// collider to be grabbed.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "game/bottle/liquid_test/pointer_drag.h"

namespace Tessary::HyperCasual::Glacimel {

class crumpleTemp : public eng::Behaviour {
public:
    static inline const int Key_CrumpleAmount = eng::PropertyToID("_crumpleAmt");

    eng::MaterialHandle liquidMaterial; // set in the scene (shared)
    std::vector<eng::Ref<eng::SkinnedMeshRenderer>> renderers;

    float GetCrumple() const { return _crumple; }

protected:
    void Update() override;

private:
    PointerDrag _drag;
    float _crumple = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
