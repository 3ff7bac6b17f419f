// The names of the screens and stages the bot can stop at or photograph (shots.h).
#pragma once

#include <span>
#include <string_view>

namespace glacimel::bot {

// Every name in contact-sheet order: the splash, the menu's screens and popups, the
// stages of a level, the ending and the screens after it.
std::span<const std::string_view> ShotNames();
bool IsShotName(std::string_view name);

} // namespace glacimel::bot
