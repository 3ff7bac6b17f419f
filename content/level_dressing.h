// What the gameplay scene carries besides its stages: the order manager (the first level
// of an installation chooses its customer here, with no intro loaded) and the food-truck
// art the stage sequencer places.
#pragma once

namespace Tessary::Content {

void DressGameplayScene();

} // namespace Tessary::Content
