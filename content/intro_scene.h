// Build index 1: the intro — the street, the food truck, the customer walking up and the
// order card. Registering it also registers the prefabs every level scene shares (the
// customers and the gameplay scene's truck art).
#pragma once

namespace Tessary::Content {

// Registers the customer and truck-art prefabs and the intro scene's builder.
void RegisterIntroScene();

// Object names of the intro scene that other parts look up.
inline constexpr const char* kIntroObject = "Intro";
inline constexpr const char* kMainCameraObject = "Main Camera";

} // namespace Tessary::Content
