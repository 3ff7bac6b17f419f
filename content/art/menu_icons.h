// The shell's icons, drawn by us: white shapes with a 20 % darker inner detail, as the
// art guide asks (Customize = a T-shirt, Truck = the truck from the side, Daily = a
// calendar page, Goals = a trophy, Gallery = a framed hill and sun, settings = an 8-tooth
// gear, video = a play triangle in a rounded rectangle, close = two crossed bars).
//
// Each is rasterised once per renderer from signed distances with one antialiased sample
// per pixel, at a size that stays crisp on large windows, and registered with the
// gameplay icons ("icon.customize" ... "icon.close").
#pragma once

#include <string>

#include "engine/render/render_types.h"
#include "engine/ui/ui.h"

namespace Tessary::Content::Art {

enum class MenuIcon { Customize, Truck, Daily, Goals, Gallery, Settings, Video, Close };

// The icon as RGBA pixels, size × size, rows from the bottom: white, the detail 20 %
// darker, transparent around the shape.
eng::Image RasterMenuIcon(MenuIcon icon, int size);
// The icon's registry name ("icon.customize" ...).
std::string MenuIconName(MenuIcon icon);
// Registers every menu icon on the current renderer (nothing without one); icons already
// registered with a live texture are kept.
void RegisterMenuIcons();
// An image of the icon, size × size reference pixels, at the centre of parent.
eng::ui::Image* MakeMenuIcon(eng::Transform* parent, MenuIcon icon, float size);

} // namespace Tessary::Content::Art
