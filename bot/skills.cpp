// The stage skills the bot ships with. Each real stage adds its own here as it arrives;
// until then a stage is a title card that finishes on a tap.
#include "bot/bot.h"
#include "bot/choice_skills.h"
#include "bot/ending_skill.h"
#include "bot/making_skills.h"
#include "bot/physics_skills.h"

namespace glacimel::bot {

namespace {

// A stage shown as a title card: one full-screen tap target named "Tap".
class StageCardSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "stage-card"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        const Target* card = screen.Reachable("Tap");
        if (!card) return false;
        gestures.Tap(card->point);
        gestures.Describe("tap " + card->path);
        return true;
    }
};

} // namespace

std::vector<std::unique_ptr<StageSkill>> DefaultSkills() {
    std::vector<std::unique_ptr<StageSkill>> skills;
    skills.push_back(MakeBottleSkill());
    AddPhysicsSkills(skills);
    skills.push_back(MakeSyrupSkill());
    skills.push_back(MakeStencilSkill());
    // Before the squeeze's hold: in the ending its press area still shows, but pulls count.
    skills.push_back(MakeEndingSkill());
    AddMakingSkills(skills);
    skills.push_back(std::make_unique<StageCardSkill>());
    return skills;
}

} // namespace glacimel::bot
