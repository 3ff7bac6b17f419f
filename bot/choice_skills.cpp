// The bot's gestures for the bottle, syrup and stencil stages, chosen from what the
// screen shows: the cards of a choice list are the targets named after their item ids.
#include "bot/choice_skills.h"

#include <cmath>
#include <string>

#include "engine/ui/screen.h"

namespace glacimel::bot {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The reachable card of this id prefix nearest to the middle of the screen.
const Target* MiddleCard(const ScreenView& screen, std::string_view prefix) {
    const float middle = static_cast<float>(eng::Screen::width()) * 0.5f;
    const Target* best = nullptr;
    for (const Target& t : screen.targets()) {
        if (!t.reachable || !StartsWith(t.name, prefix)) continue;
        if (!best || std::fabs(t.point.x - middle) < std::fabs(best->point.x - middle)) best = &t;
    }
    return best;
}

// A reachable target of this name whose path runs through `screenName`.
const Target* OnScreen(const ScreenView& screen, std::string_view name, std::string_view screenName) {
    for (const Target& t : screen.targets())
        if (t.reachable && t.name == name && Has(t.path, screenName)) return &t;
    return nullptr;
}

void TapTarget(Gestures& gestures, const Target& t) {
    gestures.Tap(t.point);
    gestures.Describe("tap " + t.path);
}

class BottleSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "bottle"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        if (!screen.HasRoot("GameManager")) return false;
        if (const Target* ok = OnScreen(screen, "OK", "BottleScreen")) {
            TapTarget(gestures, *ok);
            return true;
        }
        const Target* card = MiddleCard(screen, "bottles.");
        if (!card || !Has(card->path, "BottleScreen")) return false;
        TapTarget(gestures, *card);
        return true;
    }
};

} // namespace

std::unique_ptr<StageSkill> MakeBottleSkill() { return std::make_unique<BottleSkill>(); }

} // namespace glacimel::bot
