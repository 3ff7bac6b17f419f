// The bottle templates: one registered prefab per bottle of the bottle table, each an
// object tree with a BottleItem at its root — glass, liquid, stencil overlay, cap with
// its "Open" animation, candy resting places, tube position, hand anchors and the inside
// the physics holds candies in. Built on meshgen from lathe profiles.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace Tessary::Content {

// Registers every bottle prefab ("bottles.classic1", ...). Safe to call again.
void RegisterBottlePrefabs();
// The prefab names registered, in table order.
const std::vector<std::string>& BottlePrefabNames();

// Height of every bottle in world units (base at the object's origin).
inline constexpr float kBottleHeight = 1.35f;

} // namespace Tessary::Content
