#include "bot/reward_errands.h"

#include <array>

#include "engine/ui/graphic.h"

namespace glacimel::bot {

namespace {

bool Showing(const eng::GameObject* owner, const char* child) {
    eng::Transform* t = owner->transform()->Find(child);
    return t && t->gameObject()->activeInHierarchy();
}

// A reachable button whose "New" dot shows (a tab only while it is not the current one:
// its marker shows then).
const Target* Flagged(const ScreenView& screen, std::string_view name) {
    const Target* t = screen.Reachable(name);
    if (!t || !t->object || !Showing(t->object, "New")) return nullptr;
    if (eng::Transform* marker = t->object->transform()->Find("Marker"))
        if (auto* image = marker->gameObject()->GetComponent<eng::ui::Image>(); image && image->enabled()) return nullptr;
    return t;
}

class RewardErrands final : public StageSkill {
public:
    std::string_view Name() const override { return "reward-errands"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        // A claim on screen comes first: the shared screens press it.
        if (screen.Reachable("Claim")) return false;
        static constexpr std::array<std::string_view, 4> kTabs = {"Tab_daily", "Tab_weekly", "Tab_monthly", "Tab_global"};
        for (std::string_view tab : kTabs)
            if (const Target* t = Flagged(screen, tab)) return Tap(*t, gestures);
        // From the menu only: Play shows there.
        if (!screen.Reachable("Play")) return false;
        for (std::string_view button : {std::string_view("Daily"), std::string_view("Challenges")})
            if (const Target* t = Flagged(screen, button)) return Tap(*t, gestures);
        return false;
    }

private:
    static bool Tap(const Target& t, Gestures& gestures) {
        gestures.Tap(t.point);
        gestures.Describe("tap " + t.path);
        return true;
    }
};

// The reveal's "No thanks" shows only for a reward behind a video.
class RevealErrand final : public StageSkill {
public:
    explicit RevealErrand(AdsPolicy ads) : ads_(ads) {}
    std::string_view Name() const override { return "reveal-errand"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        if (ads_ == AdsPolicy::Watch) return false;
        const Target* skip = screen.Reachable("NoThanks");
        if (!skip) return false;
        gestures.Tap(skip->point);
        gestures.Describe("tap " + skip->path);
        return true;
    }

private:
    AdsPolicy ads_;
};

} // namespace

std::unique_ptr<StageSkill> MakeRevealErrand(AdsPolicy ads) { return std::make_unique<RevealErrand>(ads); }
std::unique_ptr<StageSkill> MakeRewardErrands() { return std::make_unique<RewardErrands>(); }

} // namespace glacimel::bot
