// The candy templates, one registered prefab per candy of the content table: a distinct
// meshgen shape drawn with the candy shader, a rigid body with continuous collision, a
// collider close to the shape, a landing sound (SfxTag) and the candy's colour options
// (CandyColor).
#pragma once

#include <string>
#include <vector>

namespace Tessary::Content {

// Every candy's scale over its modelled size (about 0.075 across): the largest extent
// becomes about 0.1, which still drops through the narrowest bottle neck (0.136 across).
inline constexpr float kCandyScale = 1.3f;

// The template names, in table order.
const std::vector<std::string>& CandyPrefabNames();
// Registers every candy prefab (idempotent).
void RegisterCandyPrefabs();

} // namespace Tessary::Content
