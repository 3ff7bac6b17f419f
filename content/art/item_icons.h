// Item pictures for the shops: drawn by us as small stickers (flat shapes with a light
// from the upper left and an ink outline) for every bottle, stencil, accessory, truck part
// and tool of the item table, plus the white syrup drop the cells tint and the syrup tab's
// drop. Candies keep their placeholder pictures, which already show their own shapes.
#pragma once

namespace Tessary::Content::Art {

// A white drop, shaded in greys, that a cell tints with a syrup's colour.
inline constexpr const char* kSyrupShapeIcon = "icon.syrup.shape";
// A pink drop for the syrup tab.
inline constexpr const char* kSyrupTabIcon = "icon.syrup.tab";
// The freeze stage's freezer choice (the nitrogen choice shows the tool's own picture).
inline constexpr const char* kFreezerIcon = "icon.freeze.freezer";

// Registers the pictures on the current renderer (nothing without one). Safe to call
// again: pictures already registered with a live texture are kept.
void RegisterItemIcons();

} // namespace Tessary::Content::Art
