/*
 * Publishes one stamp's settings as renderer-wide shader globals, so they have to be set again
 * before a stamp with other values is painted.
 */
#include "game/stages/freeze/brush.h"

#include "engine/render/render.h"

namespace Tessary::HyperCasual::Glacimel {

void Brush::SetGlobals(eng::Vector3 center, float radius, float hardness, float strength, BrushMode mode) {
    eng::Renderer* r = eng::Renderer::Current();
    if (!r) return;
    r->SetGlobalVector(Key_PainterCenter, eng::Vector4(center, 1.0f));
    r->SetGlobalFloat(Key_Hardness, hardness);
    r->SetGlobalFloat(Key_Strength, strength);
    r->SetGlobalFloat(Key_Radius, radius);
    r->SetGlobalInt(Key_BlendOp, mode == BrushMode::Add ? 0 : 2);
}

} // namespace Tessary::HyperCasual::Glacimel
