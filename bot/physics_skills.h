// The bot's skills for the candy and shake stages.
#pragma once

#include <memory>
#include <vector>

#include "bot/bot.h"

namespace glacimel::bot {

void AddPhysicsSkills(std::vector<std::unique_ptr<StageSkill>>& skills);

} // namespace glacimel::bot
