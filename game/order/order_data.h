// What a customer orders: candies with amounts, or syrups — never both.
#pragma once

#include <string>
#include <vector>

#include "game/data/stage_records.h"

namespace Tessary::HyperCasual::Glacimel {

struct CandyOrderData {
    CandyData Candy;
    int Amount = 0;
    std::string ToString() const { return "Candy: " + Candy.ToString() + ", Amount: " + std::to_string(Amount); }
};

struct SyrupOrderData {
    SyrupData Syrup;
    std::string ToString() const { return "Syrup: " + Syrup.ToString(); }
};

struct OrderData {
    std::vector<CandyOrderData> Candies;
    std::vector<SyrupOrderData> Syrups;

    bool empty() const { return Candies.empty() && Syrups.empty(); }
    // Candy entries joined by " | ", then " ++++ ", then syrup entries joined by " | ".
    std::string ToString() const {
        std::string s;
        for (size_t i = 0; i < Candies.size(); ++i) s += (i ? " | " : "") + Candies[i].ToString();
        s += " ++++ ";
        for (size_t i = 0; i < Syrups.size(); ++i) s += (i ? " | " : "") + Syrups[i].ToString();
        return s;
    }
};

} // namespace Tessary::HyperCasual::Glacimel
