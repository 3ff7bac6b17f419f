// The street of the intro scene: a random pastel sky with a light haze, clouds, the near
// sidewalk with its kerb, the road, the far sidewalk with a row of pastel shops and trees,
// a lamp post and a planter. A few hundred triangles per prop; the whole street is about 6k.
//
// Layout (world units, the camera looks along +Z): the near sidewalk's top is y = 0 up to
// z = 0.95, the kerb runs to z = 1.3, the road (y = −0.14) to z = 9, the far sidewalk and
// shops beyond; clouds around z = 45. The sky and fog are the scene's environment, set
// once the scene is active.
#pragma once

#include "engine/core/core.h"

namespace Tessary::Content::Art {

// Builds everything under parent.
void BuildStreet(eng::Transform* parent);

} // namespace Tessary::Content::Art
