// Gestures on the scripted source, and the bot's input source.
#include <algorithm>

#include "bot/bot.h"

namespace glacimel::bot {

void Gestures::Tap(eng::Vector2 point) { Hold(point, holdFrames_); }

void Gestures::Hold(eng::Vector2 point, int frames) {
    input_.Down(point, 0, 0);
    input_.Up(point, 0, std::max(1, frames));
}

void Gestures::Drag(eng::Vector2 from, eng::Vector2 to, int frames) {
    frames = std::max(2, frames);
    input_.Down(from, 0, 0);
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        input_.Move(from + (to - from) * t, 0, i);
    }
    input_.Up(to, 0, frames + 1);
}

void BotInput::Poll(std::vector<eng::InputEvent>& out) {
    if (pump_) {
        // The window handles its own close and resize events while polled; what it
        // would hand the game is dropped.
        dropped_.clear();
        pump_->Poll(dropped_);
    }
    script_.Poll(out);
}

} // namespace glacimel::bot
