// colorTexture: a liquid's colour texture (one colour per row, row 0 at the bottom) and
// the material that draws it, filled with the mouse: each call while pouring raises the
// fill a little and paints everything above the new level in the pouring colour, so the
// liquid shows bands in pouring order, as the bottle's does.
#pragma once

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace Tessary::HyperCasual::Glacimel {

class colorTexture : public eng::Behaviour {
public:
    static inline const int Key_LiquidLevel = eng::PropertyToID("_LiquidLevel");

    eng::TextureHandle liquidTexture; // set in the scene (shared)
    eng::MaterialHandle liquidMaterial; // set in the scene (shared)
    float fillAmount = 0.0f;

    // Paints every pixel of one row and uploads the texture.
    void SetRowColor(int row, eng::Color color);
    // While the fill is at most 1: raises it by the frame time × 0.1, writes it to the
    // material's "_LiquidLevel" and paints every row from that level up with `color`.
    void SetCurrentLiquidRow(eng::Color color);
};

} // namespace Tessary::HyperCasual::Glacimel
