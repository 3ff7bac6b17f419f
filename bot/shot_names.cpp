// The names of --stop-at and --shots, apart from the bot so the command line needs nothing
// else to check them.
#include <algorithm>
#include <array>

#include "bot/shot_names.h"

namespace glacimel::bot {

namespace {

constexpr std::array<std::string_view, 24> kNames = {
    "splash",  "menu",   "settings", "customize", "truck",   "gallery", "challenges", "daily",
    "quit",    "vip",    "gift",     "bottle",    "leave",   "candy",   "syrup",      "shake",
    "stencil", "freeze", "freezer",  "nitrogen",  "squeeze", "ending",  "result",     "reward"};

} // namespace

std::span<const std::string_view> ShotNames() { return kNames; }

bool IsShotName(std::string_view name) { return std::find(kNames.begin(), kNames.end(), name) != kNames.end(); }

} // namespace glacimel::bot
