// Skills of the choice stages: bottle, syrup and stencil.
#pragma once

#include <memory>

#include "bot/bot.h"

namespace glacimel::bot {

// Bottle list: taps the card resting in the middle (owned bottles come first), then OK.
std::unique_ptr<StageSkill> MakeBottleSkill();
// Syrups: the ordered colours in order (matched by the order card's swatches), each held
// for its share; the last one until the bottle is full.
std::unique_ptr<StageSkill> MakeSyrupSkill();
// Stencils: a picture free to take (not the clear one), then OK.
std::unique_ptr<StageSkill> MakeStencilSkill();

} // namespace glacimel::bot
