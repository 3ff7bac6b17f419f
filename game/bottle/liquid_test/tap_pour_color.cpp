/*
 * Gives the button its own tinted material, then, while it is held, fires an event and pours its
 * colour into the target once per frame. The copy belongs to this component and is freed with it.
 */
#include "game/bottle/liquid_test/tap_pour_color.h"

#include "engine/physics/physics.h"
#include "engine/render/scene/scene_render.h"
#include "game/bottle/liquid_test/color_texture.h"

namespace Tessary::HyperCasual::Glacimel {

void tapPourColor::Start() {
    auto* renderer = GetComponent<eng::MeshRenderer>();
    eng::Renderer* r = eng::Renderer::Current();
    // Leaving here keeps _tint null, so OnDestroy has nothing to free; holding the button still
    // pours.
    if (!renderer || !r || renderer->materials.empty() || !renderer->materials[0]) return;
    // Tinting a shared material would tint every button.
    _tint = r->CopyMaterial(renderer->materials[0]);
    r->SetColor(_tint, Key_Color, myCol);
    renderer->materials[0] = _tint;
}

void tapPourColor::Update() {
    if (!_drag.Update(GetComponent<eng::Collider>())) return;
    holdEvent.Invoke();
    if (target) target->SetCurrentLiquidRow(myCol);
}

void tapPourColor::OnDestroy() {
    eng::Renderer* r = eng::Renderer::Current();
    if (!_tint || !r || !r->IsValid(_tint)) return;
    // Slots that use the copy are emptied before it is destroyed, so the renderer keeps no handle
    // to it.
    if (auto* renderer = GetComponent<eng::MeshRenderer>())
        for (eng::MaterialHandle& m : renderer->materials)
            if (m == _tint) m = {};
    r->DestroyMaterial(_tint);
    _tint = {};
}

} // namespace Tessary::HyperCasual::Glacimel
