/*
 * Turns the stages' figures into a score, and a score into coins and stars, keeping nothing
 * between calls.
 */
#include "game/stages/squeeze/scoring.h"

#include <algorithm>
#include <cmath>

namespace Tessary::HyperCasual::Glacimel {

int OrderScore(const OrderData& order, const StageStats& candies, const StageStats& syrups, int level, bool bonus) {
    int score = 100;
    const int n = std::max(1, static_cast<int>(order.Candies.size()));
    for (const CandyOrderData& c : order.Candies)
        if (!candies.contains(c.Candy.Id)) score -= 60 / n;
    const int m = std::max(1, static_cast<int>(order.Syrups.size()));
    for (const SyrupOrderData& s : order.Syrups)
        if (!syrups.contains(s.Syrup.Id)) score -= 60 / m;
    if (level <= 2) return 100;
    // One of seven candies missing costs 60 / 7 = 8; the 92 left counts as 100.
    if (score > 90 || bonus) return 100;
    // A single candy and a single syrup both missing give −20, raised to 10.
    return std::max(score, 10);
}

int ScoreCoins(int score, bool paidSpecial) {
    // A score of 85 gives 42.5, so 43 coins.
    const int coins = static_cast<int>(std::ceil(static_cast<double>(score) / 100.0 * 50.0));
    return coins + (paidSpecial ? 200 : 0);
}

int ScoreStars(int score) {
    if (score < 50) return 1;
    if (score >= 70) return 3;
    return 2;
}

} // namespace Tessary::HyperCasual::Glacimel
