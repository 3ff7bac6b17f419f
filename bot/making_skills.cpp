// Skills for the freeze and squeeze stages: holding the screen while a press area shows.
#include "bot/making_skills.h"

namespace glacimel::bot {

namespace {

// The in-scene squeeze: hold until the rope is out (3 s of squeezing, with room to spare).
class SqueezeSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "squeeze"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        const Target* area = screen.Reachable("SqueezeArea");
        if (!area) return false;
        gestures.Hold(area->point, 240);
        gestures.Describe("hold " + area->path);
        return true;
    }
};

} // namespace

void AddMakingSkills(std::vector<std::unique_ptr<StageSkill>>& skills) {
    skills.push_back(std::make_unique<SqueezeSkill>());
}

} // namespace glacimel::bot
