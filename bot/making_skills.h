// The bot's skills for the freeze and squeeze stages.
#pragma once

#include <memory>
#include <vector>

#include "bot/bot.h"

namespace glacimel::bot {

void AddMakingSkills(std::vector<std::unique_ptr<StageSkill>>& skills);

} // namespace glacimel::bot
