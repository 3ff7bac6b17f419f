// The frost brush that IcePainter and Painter share: the shader globals the mask-painting
// material reads for one stamp.
//
//   "_PainterCenter"  the brush's world position (w = 1)
//   "_Radius"         world units
//   "_Hardness", "_Strength"
//   "BlendOp"         0 (add) for BrushMode::Add, 2 (reverse subtract) for BrushMode::Sub
#pragma once

#include "engine/math/math.h"
#include "engine/render/render_types.h"

namespace Tessary::HyperCasual::Glacimel {

enum class BrushMode { Add = 0, Sub = 1 };

struct Brush {
    static inline const int Key_PainterCenter = eng::PropertyToID("_PainterCenter");
    static inline const int Key_Hardness = eng::PropertyToID("_Hardness");
    static inline const int Key_Strength = eng::PropertyToID("_Strength");
    static inline const int Key_Radius = eng::PropertyToID("_Radius");
    static inline const int Key_BlendOp = eng::PropertyToID("BlendOp");

    // Publishes a stamp at center on the current renderer (nothing without one).
    static void SetGlobals(eng::Vector3 center, float radius, float hardness, float strength, BrushMode mode);
};

} // namespace Tessary::HyperCasual::Glacimel
