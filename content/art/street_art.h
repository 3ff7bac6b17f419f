// The street of the intro scene: sky backdrop and clouds, the near sidewalk with its kerb,
// the road, the far sidewalk with a row of pastel shops and trees, a lamp post and a
// planter. A few hundred triangles per prop; the whole street is about 6k.
//
// Layout (world units, the camera looks along +Z): the near sidewalk's top is y = 0 up to
// z = 0.95, the kerb runs to z = 1.3, the road (y = −0.14) to z = 9, the far sidewalk and
// shops beyond; the sky quad stands at z = 60.
#pragma once

#include "engine/core/core.h"

namespace Tessary::Content::Art {

// Builds everything under parent.
void BuildStreet(eng::Transform* parent);

} // namespace Tessary::Content::Art
