// Skills of the choice stages: bottle, syrup and stencil.
#pragma once

#include <memory>

#include "bot/bot.h"

namespace glacimel::bot {

// Bottle list: taps the card resting in the middle (owned bottles come first), then OK.
std::unique_ptr<StageSkill> MakeBottleSkill();

} // namespace glacimel::bot
