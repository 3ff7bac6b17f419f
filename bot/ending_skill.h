// The bot's skill for the ending: while the pull surface shows, drag down and to the
// right (down and forward for the bottle) until the squeeze completes; then nothing to do
// but wait for the customer's reaction to end the level.
#pragma once

#include <memory>

#include "bot/bot.h"

namespace glacimel::bot {

std::unique_ptr<StageSkill> MakeEndingSkill();

} // namespace glacimel::bot
