// Screen: the size of the window's drawable area in pixels, set by the platform layer.
#pragma once

#include "engine/math/math.h"

namespace eng {

class Screen {
public:
    // Drawable width and height in pixels; 540×960 until the platform says otherwise.
    static int width();
    static int height();
    static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    // Called by the platform backend at start and on every resize. Values below 1 become 1.
    static void SetSize(int width, int height);
};

} // namespace eng
