/*
 * Holds the drawable size in two process-wide ints; SetSize clamps them first, then hands the
 * clamped size to VirtualPointer.
 */
#include "engine/ui/screen.h"

#include <algorithm>

#include "engine/input/gamepad.h"

namespace eng {

namespace {
int gWidth = 540;
int gHeight = 960;
} // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::SetSize(int width, int height) {
    gWidth = std::max(1, width);
    gHeight = std::max(1, height);
    VirtualPointer::SetArea(size());
}

} // namespace eng
