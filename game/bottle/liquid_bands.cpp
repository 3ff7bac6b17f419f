/*
 * Turns a fill level into a texture row and repaints from that row to the top, so the rows below
 * keep their earlier colours.
 */
#include "game/bottle/liquid_bands.h"

#include <algorithm>
#include <cmath>

namespace Tessary::HyperCasual::Glacimel {

int BandStartRow(float level, int rows) {
    if (!(level > 0.0f)) return 0;
    // With 64 rows, level 0.3 gives 19.2 and so row 19; level 1 gives row 64, which leaves nothing
    // to paint.
    const double start = std::nearbyint(static_cast<double>(rows) * static_cast<double>(level));
    return static_cast<int>(std::clamp(start, 0.0, static_cast<double>(rows)));
}

int PaintBandsFrom(eng::Renderer& r, eng::TextureHandle texture, int fromRow, eng::Color color) {
    const eng::TextureDesc* d = texture ? r.GetTextureDesc(texture) : nullptr;
    if (!d) return 0;
    for (int y = std::max(fromRow, 0); y < d->height; ++y)
        for (int x = 0; x < d->width; ++x) r.SetPixel(texture, x, y, color);
    r.ApplyTexture(texture);
    return d->height;
}

} // namespace Tessary::HyperCasual::Glacimel
