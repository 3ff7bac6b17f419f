// The bot's errands between levels, asked before the shared screens and the menu.
//
//   MakeRevealErrand   a reward behind a video: "No thanks" unless the bot watches videos
//   MakeRewardErrands  when the menu's Daily or Goals button shows its "new" dot, go and
//                      claim; on the challenges screen, open a tab that shows a dot before
//                      the screen is closed (the claims are the shared "Claim" buttons)
#pragma once

#include <memory>

#include "bot/bot.h"

namespace glacimel::bot {

std::unique_ptr<StageSkill> MakeRevealErrand(AdsPolicy ads);
std::unique_ptr<StageSkill> MakeRewardErrands();

} // namespace glacimel::bot
