/*
 * Paints a liquid texture one row at a time or, while pouring, from the current level to the top.
 * Each pour overwrites what lies above the level, so lower rows keep the colours poured before.
 */
#include "game/bottle/liquid_test/color_texture.h"

#include "game/bottle/liquid_bands.h"

namespace Tessary::HyperCasual::Glacimel {

void colorTexture::SetRowColor(int row, eng::Color color) {
    eng::Renderer* r = eng::Renderer::Current();
    const eng::TextureDesc* d = r && liquidTexture ? r->GetTextureDesc(liquidTexture) : nullptr;
    if (!d || row < 0 || row >= d->height) return;
    for (int x = 0; x < d->width; ++x) r->SetPixel(liquidTexture, x, row, color);
    r->ApplyTexture(liquidTexture);
}

void colorTexture::SetCurrentLiquidRow(eng::Color color) {
    eng::Renderer* r = eng::Renderer::Current();
    // Tested before the step, so the last pour can end just above 1; BandStartRow then clamps to
    // the height and no row changes.
    if (!r || fillAmount > 1.0f) return;
    fillAmount += eng::Time::deltaTime() * 0.1f;
    if (!liquidMaterial) return;
    r->SetFloat(liquidMaterial, Key_LiquidLevel, fillAmount);
    // The level as the material holds it decides the rows.
    const float level = r->GetFloat(liquidMaterial, Key_LiquidLevel);
    const eng::TextureDesc* d = liquidTexture ? r->GetTextureDesc(liquidTexture) : nullptr;
    if (d) PaintBandsFrom(*r, liquidTexture, BandStartRow(level, d->height), color);
}

} // namespace Tessary::HyperCasual::Glacimel
