// The candy templates, one registered prefab per candy of the content table: a distinct
// meshgen shape drawn with the candy shader, a rigid body with continuous collision, a
// collider close to the shape, a landing sound (SfxTag) and the candy's colour options
// (CandyColor).
#pragma once

#include <string>
#include <vector>

namespace Tessary::Content {

// Largest extent of a candy, world units: every candy fits the narrowest bottle neck.
inline constexpr float kCandySize = 0.075f;

// The template names, in table order.
const std::vector<std::string>& CandyPrefabNames();
// Registers every candy prefab (idempotent).
void RegisterCandyPrefabs();

} // namespace Tessary::Content
