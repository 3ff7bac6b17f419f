// Skills for the candy stage (pick the kinds the cards still ask for, sliding the strip
// to find one the order hint lists, hold over the bottle so candies drop in) and the shake stage (fast drags left and right).
#include "bot/physics_skills.h"

#include <cstdint>
#include <set>
#include <string>

#include "bot/order_view.h"
#include "engine/ui/ui.h"

namespace glacimel::bot {

namespace {

bool ChildActive(const eng::GameObject* go, std::string_view name) {
    const eng::Transform* t = go->transform()->Find(name);
    return t && t->gameObject()->activeSelf();
}

// The amount a candy card still shows ("" when the order wants no more of it).
std::string AmountOf(const eng::GameObject* card) {
    const eng::Transform* t = card->transform()->Find("Amount/Count");
    const auto* text = t ? t->gameObject()->GetComponent<eng::ui::Text>() : nullptr;
    return text ? std::string(text->text()) : std::string();
}

class CandySkill final : public StageSkill {
public:
    std::string_view Name() const override { return "candy"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        std::vector<const Target*> cards;
        const Target* strip = nullptr;
        for (const Target& t : screen.targets()) {
            if (t.path.find("CandyScreen/CandyPanel/Viewport/Content/") != std::string::npos && t.kind == TargetKind::Click)
                cards.push_back(&t);
            if (t.name == "CandyPanel") strip = &t;
        }
        if (cards.empty()) return false;
        const Target* selected = nullptr;
        const Target* wanted = nullptr;
        const Target* open = nullptr; // owned: neither locked nor behind a video
        for (const Target* c : cards) {
            if (ChildActive(c->object, "Selected")) selected = c;
            if (!wanted && !AmountOf(c->object).empty()) wanted = c;
            if (!open && !ChildActive(c->object, "Lock") && !ChildActive(c->object, "Video")) open = c;
        }
        // A new stage (each level builds its own) is a new order.
        const uint64_t stage = cards.front()->object->transform()->root()->gameObject()->GetInstanceID();
        if (stage != stage_) {
            stage_ = stage;
            picked_.clear();
            slides_ = 0;
        }
        if (wanted) {
            picked_.insert(wanted->name);
            slides_ = 0;
        } else if (strip && slides_ < 12 && static_cast<int>(picked_.size()) < ReadShownOrder().candyKinds) {
            // The order asks for a kind not in sight: slide the strip a card, later ones
            // first, then back.
            ++slides_;
            const float dir = slides_ <= 6 ? -1.0f : 1.0f;
            gestures.Drag(strip->point, strip->point + eng::Vector2(dir * 140.0f, 0.0f), 12);
            gestures.Describe("slide the candy list");
            return true;
        }
        const Target* pick = wanted ? wanted : (selected ? selected : open);
        if (pick && pick != selected) {
            if (!pick->reachable) {
                if (!strip) return false;
                // Scroll the strip a card towards it.
                const float dir = pick->rect.center().x > strip->rect.center().x ? -1.0f : 1.0f;
                gestures.Drag(strip->point, strip->point + eng::Vector2(dir * strip->rect.width * 0.25f, 0.0f), 12);
                gestures.Describe("scroll to " + pick->path);
                return true;
            }
            gestures.Tap(pick->point);
            gestures.Describe("tap " + pick->path);
            return true;
        }
        // Hold still above the bottle: the preview stays over the mouth and drops there.
        const eng::Vector2 size = eng::Screen::size();
        const eng::Vector2 over(size.x * 0.5f, size.y * 0.66f);
        gestures.Hold(over, 90);
        gestures.Describe("hold to drop candies");
        return true;
    }

private:
    uint64_t stage_ = 0;
    std::set<std::string> picked_; // ordered kinds found on the strip this stage
    int slides_ = 0;
};

class ShakeSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "shake"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        bool shown = false;
        for (const Target& t : screen.targets()) shown = shown || t.name == "ShakeScreen";
        if (!shown) return false;
        // A fast swipe across the middle, the other way each time.
        const eng::Vector2 size = eng::Screen::size();
        const float y = size.y * 0.5f;
        const eng::Vector2 left(size.x * 0.2f, y), right(size.x * 0.8f, y);
        right_ = !right_;
        gestures.Drag(right_ ? left : right, right_ ? right : left, 8);
        gestures.Describe(right_ ? "shake right" : "shake left");
        return true;
    }

private:
    bool right_ = false;
};

} // namespace

void AddPhysicsSkills(std::vector<std::unique_ptr<StageSkill>>& skills) {
    skills.push_back(std::make_unique<CandySkill>());
    skills.push_back(std::make_unique<ShakeSkill>());
}

} // namespace glacimel::bot
