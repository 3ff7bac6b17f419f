/*
 * Draws a material into an owned render target each frame and publishes it globally. Start stores
 * the renderer's id along with the target, and the later calls look up that same renderer, doing
 * nothing once it is gone.
 */
#include "game/bottle/liquid_buffer.h"

namespace Tessary::HyperCasual::Glacimel {

void LiquidBuffer::Start() {
    eng::Renderer* r = eng::Renderer::Current();
    if (!r) return;
    _rendererId = r->id();
    liquidRT = r->CreateRenderTexture({.width = texSize, .height = texSize, .depth = false,
                                       .filter = eng::FilterMode::Bilinear, .wrap = eng::WrapMode::Mirror,
                                       .name = "liquidRT"});
}

void LiquidBuffer::LateUpdate() {
    eng::Renderer* r = eng::Renderer::FromId(_rendererId);
    if (!r || !liquidRT || !liquidPlaneMat) return;
    r->Blit({}, liquidRT, liquidPlaneMat);
    r->SetGlobalTexture(Key_Liquid, r->ColorTexture(liquidRT));
}

void LiquidBuffer::OnDestroy() {
    eng::Renderer* r = eng::Renderer::FromId(_rendererId);
    if (r && liquidRT) {
        // Cleared only while it still names this target, so a texture published by someone else
        // stays.
        if (r->GetGlobalTexture(Key_Liquid) == r->ColorTexture(liquidRT)) r->SetGlobalTexture(Key_Liquid, {});
        r->DestroyRenderTexture(liquidRT);
    }
    liquidRT = {};
}

} // namespace Tessary::HyperCasual::Glacimel
