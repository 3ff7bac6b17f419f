/*
 * Grows a value while the object is held and feeds it to a material and blend shapes.
 */
#include "game/bottle/liquid_test/crumple_temp.h"

#include "engine/physics/physics.h"

namespace Tessary::HyperCasual::Glacimel {

void crumpleTemp::Update() {
    // The drag is updated first, so its press state stays current after the crumple passes 1.
    if (!_drag.Update(GetComponent<eng::Collider>()) || _crumple > 1.0f) return;
    _crumple += eng::Time::deltaTime();
    eng::Renderer* r = eng::Renderer::Current();
    if (r && liquidMaterial) r->SetFloat(liquidMaterial, Key_CrumpleAmount, _crumple);
    for (const eng::Ref<eng::SkinnedMeshRenderer>& smr : renderers)
        if (smr) smr->SetBlendShapeWeight(0, _crumple * 100.0f);
}

} // namespace Tessary::HyperCasual::Glacimel
