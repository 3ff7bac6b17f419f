// Colour bands of a liquid texture (one colour per row, row 0 at the bottom): the row a
// fill level starts at, and painting every row from there to the top.
#pragma once

#include "engine/render/render.h"

namespace Tessary::HyperCasual::Glacimel {

// Row where the band of `level` starts in a texture `rows` high: rows × level rounded to
// the nearest row, halves to the even one. A negative level (or not a number) is row 0.
int BandStartRow(float level, int rows);

// Paints every pixel of rows fromRow..top of `texture` with `color`, then uploads it.
// Answers the texture's height (0 without a texture).
int PaintBandsFrom(eng::Renderer& r, eng::TextureHandle texture, int fromRow, eng::Color color);

} // namespace Tessary::HyperCasual::Glacimel
