// The order's score and what it pays, as plain functions of the figures the stages left.
//
//   OrderScore   100, less 60 / n (integer division) for each of the n ordered candies
//                missing from the bottle and 60 / m for each of the m ordered syrups not
//                poured; levels 1 and 2, bonus levels and scores above 90 give 100; never
//                below 10. Only presence counts, never the amounts.
//   ScoreCoins   ceil(score / 100 × 50) in real arithmetic, + 200 on a special order that
//                is not headless (the shell adds the extras and raises the total to 50)
//   ScoreStars   1 below 50, 3 from 70, otherwise 2
#pragma once

#include <map>
#include <string>

#include "game/order/order_data.h"

namespace Tessary::HyperCasual::Glacimel {

using StageStats = std::map<std::string, int>;

int OrderScore(const OrderData& order, const StageStats& candies, const StageStats& syrups, int level, bool bonus);
int ScoreCoins(int score, bool paidSpecial);
int ScoreStars(int score);

} // namespace Tessary::HyperCasual::Glacimel
