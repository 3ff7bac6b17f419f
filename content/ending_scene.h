// Build index 3: the ending — the customer of the order by the truck, holding the
// finished bottle up to her mouth, the frozen filling between them, the candy emitters at
// the bottle's mouth, the photo flash over the screen and the gift props.
#pragma once

#include "engine/math/math.h"

namespace Tessary::Content {

// Registers the customer prefabs and the ending scene's builder.
void RegisterEndingScene();

// Object names of the ending scene that other parts look up.
inline constexpr const char* kEndingObject = "Ending";
inline constexpr const char* kEndingBottleRoot = "BottleRig";
// The surface that takes the pull while drags are allowed.
inline constexpr const char* kEndingPullArea = "PullArea";
// The stand-in bottle shown until a level's own bottle is carried in (a real bottle
// replaces it under the bottle anchor).
inline constexpr const char* kEndingStandInBottle = "StandInBottle";

} // namespace Tessary::Content
