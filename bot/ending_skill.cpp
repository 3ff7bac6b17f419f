#include "bot/ending_skill.h"

namespace glacimel::bot {

namespace {

class EndingPullSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "ending-pull"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        // The surface shows only while the ending takes drags. It sits under the shell's
        // interface and the squeeze's own press area, which the ending ignores (it reads the
        // pointer itself), so a drag anywhere over it pulls.
        const Target* area = nullptr;
        for (const Target& t : screen.targets())
            if (t.name == "PullArea") area = &t;
        if (!area) return false;
        // From left of centre, a little above the middle, towards the lower right: a
        // third of the screen each way, over about two thirds of a second.
        const eng::Vector2 from{area->rect.x + area->rect.width * 0.35f, area->rect.y + area->rect.height * 0.6f};
        const eng::Vector2 to = from + eng::Vector2(area->rect.width * 0.35f, -area->rect.height * 0.3f);
        gestures.Drag(from, to, 40);
        gestures.Describe("pull " + area->path);
        return true;
    }
};

} // namespace

std::unique_ptr<StageSkill> MakeEndingSkill() { return std::make_unique<EndingPullSkill>(); }

} // namespace glacimel::bot
