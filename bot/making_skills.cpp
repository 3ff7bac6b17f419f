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

// The freeze choice: the nitrogen when owned (no video badge on it), half the time; else
// the freezer. The coin comes from the game's seeded random stream, so a seeded run
// repeats its choices.
class FreezeChoiceSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "freeze-choice"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        const Target* freezer = screen.Reachable("FreezerButton");
        const Target* nitrogen = screen.Reachable("NitrogenButton");
        if (!freezer || !nitrogen) return false;
        bool owned = true;
        if (eng::GameObject* go = nitrogen->object)
            if (eng::Transform* badge = go->transform()->Find("Ads")) owned = !badge->gameObject()->activeSelf();
        const Target* pick = owned && eng::Random::value() < 0.5f ? nitrogen : freezer;
        gestures.Tap(pick->point);
        gestures.Describe("tap " + pick->path);
        return true;
    }
};

// The freezer: hold until the clock fills (a second, with room to spare).
class FreezerSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "freezer"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        const Target* area = screen.Reachable("FreezeArea");
        if (!area) return false;
        gestures.Hold(area->point, 90);
        gestures.Describe("hold " + area->path);
        return true;
    }
};

// The nitrogen: spray over the bottle in the middle of the screen, up and down its glass.
class SpraySkill final : public StageSkill {
public:
    std::string_view Name() const override { return "nitrogen"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        const Target* area = screen.Reachable("SprayArea");
        if (!area) return false;
        const eng::Vector2 c = area->rect.center();
        const float h = area->rect.height;
        gestures.Drag({c.x, c.y - 0.12f * h}, {c.x, c.y + 0.12f * h}, 120);
        gestures.Describe("spray " + area->path);
        return true;
    }
};

} // namespace

void AddMakingSkills(std::vector<std::unique_ptr<StageSkill>>& skills) {
    skills.push_back(std::make_unique<FreezeChoiceSkill>());
    skills.push_back(std::make_unique<FreezerSkill>());
    skills.push_back(std::make_unique<SpraySkill>());
    skills.push_back(std::make_unique<SqueezeSkill>());
}

} // namespace glacimel::bot
