// PointerDrag: whether the mouse (finger 0) went down on a collider and is still held —
// the drag of a 3D object under the main camera — and the pointer's world point at a
// given view depth. Shared by the stand-alone liquid components.
#pragma once

#include "engine/math/math.h"

namespace eng {
class Collider;
}

namespace Tessary::HyperCasual::Glacimel {

class PointerDrag {
public:
    // Call once a frame. True from the frame the pointer went down on `collider` until
    // the frame it is lifted (exclusive).
    bool Update(const eng::Collider* collider);
    // The drag began this frame.
    bool began() const { return began_; }

    // The world point under the pointer at `depth` in front of the main camera (the z
    // that WorldToScreenPoint answers); `fallback` without a camera.
    static eng::Vector3 PointerWorldPoint(float depth, eng::Vector3 fallback);
    // The view depth of a world point under the main camera; 0 without one.
    static float ScreenDepth(eng::Vector3 world);

private:
    bool dragging_ = false;
    bool began_ = false;
};

} // namespace Tessary::HyperCasual::Glacimel
