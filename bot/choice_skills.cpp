// The bot's gestures for the bottle, syrup and stencil stages, chosen from what the
// screen shows: the cards of a choice list are the targets named after their item ids.
#include "bot/choice_skills.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bot/order_view.h"
#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen.h"

namespace glacimel::bot {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Whether a card shows its lock or video badge.
bool Badged(const Target& t) {
    if (!t.object) return false;
    for (const char* badge : {"Lock", "Video"})
        if (eng::Transform* b = t.object->transform()->Find(badge); b && b->gameObject()->activeSelf()) return true;
    return false;
}

// The reachable card of this id prefix without a badge nearest to the middle of the
// screen; `except` names a card not to take.
const Target* MiddleCard(const ScreenView& screen, std::string_view prefix, std::string_view except = {}) {
    const float middle = static_cast<float>(eng::Screen::width()) * 0.5f;
    const Target* best = nullptr;
    for (const Target& t : screen.targets()) {
        if (!t.reachable || !StartsWith(t.name, prefix) || t.name == except || Badged(t)) continue;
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

// Any reachable card of this id prefix on that screen.
const Target* AnyCard(const ScreenView& screen, std::string_view prefix, std::string_view screenName) {
    for (const Target& t : screen.targets())
        if (t.reachable && StartsWith(t.name, prefix) && Has(t.path, screenName)) return &t;
    return nullptr;
}

// Slides a choice list by about one card: direction −1 shows later cards, +1 earlier ones.
void SlideList(Gestures& gestures, const Target& card, float direction, std::string_view list) {
    gestures.Drag(card.point, card.point + eng::Vector2(140.0f * direction, 0.0f), 12);
    gestures.Describe("slide the " + std::string(list) + " list");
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
        if (const Target* ok = OnScreen(screen, "Confirm", "BottleScreen")) {
            TapTarget(gestures, *ok);
            return true;
        }
        const Target* card = MiddleCard(screen, "bottles.");
        if (!card || !Has(card->path, "BottleScreen")) return false;
        TapTarget(gestures, *card);
        return true;
    }
};

// The colour a card or an order cell shows: its picture child's colour.
bool PictureColor(const eng::GameObject* object, std::string_view picture, eng::Color& out) {
    if (!object) return false;
    eng::Transform* child = object->transform()->Find(std::string(picture));
    const auto* image = child ? child->gameObject()->GetComponent<eng::ui::Image>() : nullptr;
    if (!image) return false;
    out = image->color;
    return true;
}

float Distance(eng::Color a, eng::Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

// Syrups: pours the ordered colours in the order's order, each for its share of the
// bottle — choosing the card of that colour (sliding the list to find it), then holding
// the finger on the scene — and holds the last one until the bottle is full. The order is
// read off the level's order hint; where that is off (the first level), from the order
// card the intro showed, as a player remembers it.
class SyrupSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "syrup"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        if (!screen.HasRoot("GameManager")) {
            active_ = false;
            // Before the level (the intro's order card): remember what was ordered.
            if (ShownOrder shown = ReadShownOrder(); shown.shown) remembered_ = std::move(shown.syrups);
            return false;
        }
        const Target* any = AnyCard(screen, "syrup.", "SyrupScreen");
        if (!any) {
            active_ = false;
            return false;
        }
        // Each level builds its stage anew: a new stage is a new order (the bot may not
        // have looked in between).
        const uint64_t stage = any->object->transform()->root()->gameObject()->GetInstanceID();
        if (!active_ || stage != stage_) Begin(stage);
        // Everything ordered is poured: top up until the bottle counts as full.
        if (next_ >= static_cast<int>(order_.size())) return Pour(gestures, 90, "until full");
        const eng::Color want = order_[static_cast<size_t>(next_)];
        if (const Target* card = CardOf(screen, want)) {
            if (!chosen_) {
                TapTarget(gestures, *card);
                chosen_ = true;
                return true;
            }
            chosen_ = false;
            ++next_;
            // Each syrup its share: the bottle fills in about 1000 / 150 s once tilted.
            const int share = static_cast<int>(60.0f * (0.8f + 6.7f / static_cast<float>(order_.size())));
            return Pour(gestures, share, "syrup " + std::to_string(next_));
        }
        // Not in sight: slide the list one card, left first, then back.
        if (++slides_ > 12) {
            ++next_; // not on the list: pour what is chosen
            slides_ = 0;
            return true;
        }
        SlideList(gestures, *any, slides_ <= 6 ? -1.0f : 1.0f, "syrup");
        return true;
    }

private:
    static const Target* CardOf(const ScreenView& screen, eng::Color want) {
        for (const Target& t : screen.targets()) {
            eng::Color c;
            if (t.reachable && StartsWith(t.name, "syrup.") && PictureColor(t.object, "Icon", c) && Distance(c, want) < 0.05f)
                return &t;
        }
        return nullptr;
    }
    void Begin(uint64_t stage) {
        active_ = true;
        stage_ = stage;
        next_ = 0;
        slides_ = 0;
        chosen_ = false;
        // An order hint on screen is the order, syrups or none; without one (the first
        // level), what the intro's card showed.
        const ShownOrder shown = ReadShownOrder();
        order_ = shown.shown ? shown.syrups : remembered_;
        remembered_.clear(); // the next level brings its own order
    }
    bool Pour(Gestures& gestures, int frames, const std::string& what) {
        // Over the scene, left of the bottle: no interface element takes the press there.
        const eng::Vector2 at(static_cast<float>(eng::Screen::width()) * 0.25f, static_cast<float>(eng::Screen::height()) * 0.55f);
        gestures.Hold(at, frames);
        gestures.Describe("hold to pour " + what);
        slides_ = 0;
        return true;
    }

    bool active_ = false;
    uint64_t stage_ = 0;
    bool chosen_ = false;
    int next_ = 0;
    int slides_ = 0;
    std::vector<eng::Color> order_;
    std::vector<eng::Color> remembered_;
};

// Stencils: previews the first picture free to take (not the clear one), then OK once it
// shows; with no such picture in sight, OK keeps the bottle plain.
class StencilSkill final : public StageSkill {
public:
    std::string_view Name() const override { return "stencil"; }
    bool Act(const ScreenView& screen, Gestures& gestures) override {
        const Target* any = AnyCard(screen, "stencil.", "StencilScreen");
        if (!screen.HasRoot("GameManager") || !any) {
            chosen_ = false;
            slides_ = 0;
            return false;
        }
        if (!chosen_) {
            if (const Target* card = MiddleCard(screen, "stencil.", "stencil.clear")) {
                TapTarget(gestures, *card);
                chosen_ = true;
                return true;
            }
            if (slides_ < 6) {
                ++slides_;
                SlideList(gestures, *any, -1.0f, "stencil");
                return true;
            }
        }
        if (const Target* ok = OnScreen(screen, "Confirm", "StencilScreen")) {
            TapTarget(gestures, *ok);
            chosen_ = true;
            return true;
        }
        return true; // the panel is still sliding in
    }

private:
    bool chosen_ = false;
    int slides_ = 0;
};

} // namespace

std::unique_ptr<StageSkill> MakeStencilSkill() { return std::make_unique<StencilSkill>(); }

std::unique_ptr<StageSkill> MakeSyrupSkill() { return std::make_unique<SyrupSkill>(); }

std::unique_ptr<StageSkill> MakeBottleSkill() { return std::make_unique<BottleSkill>(); }

} // namespace glacimel::bot
