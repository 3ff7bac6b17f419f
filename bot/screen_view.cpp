// What the bot sees: the interface's pointer targets, found the way the event system
// would deliver a press to them.
#include <algorithm>
#include <array>
#include <typeinfo>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "bot/bot.h"
#include "engine/ui/ui.h"

namespace glacimel::bot {

namespace {

using eng::GameObject;
using eng::Vector2;
namespace ui = eng::ui;

// Which handlers an object offers, counting only enabled components (and controls only
// while interactable). An EventTrigger answers every kind, so its entries decide.
struct Handlers {
    bool click = false;
    bool press = false;
    bool drag = false;
};

// What a component's type says, found once per type: the bot looks at every interface
// object each frame, and six dynamic_casts per component were most of its time.
struct TypeRoles {
    bool trigger = false;
    bool selectable = false;
    bool click = false;
    bool press = false;
    bool drag = false;
};

// Keyed by the component's dynamic type, so only the first component of a type pays for the casts.
// The returned reference stays valid as the map grows, because unordered_map does not move its
// elements on a rehash.
const TypeRoles& RolesOf(eng::Component* c) {
    static std::unordered_map<const std::type_info*, TypeRoles> known;
    const std::type_info* type = &typeid(*c);
    if (auto it = known.find(type); it != known.end()) return it->second;
    TypeRoles r;
    r.trigger = dynamic_cast<ui::EventTrigger*>(c) != nullptr;
    r.selectable = dynamic_cast<ui::Selectable*>(c) != nullptr;
    r.click = dynamic_cast<ui::IPointerClickHandler*>(c) != nullptr;
    r.press = dynamic_cast<ui::IPointerDownHandler*>(c) != nullptr;
    // Either drag interface is enough, matching HandlerAt, which looks for both.
    r.drag = dynamic_cast<ui::IDragHandler*>(c) != nullptr || dynamic_cast<ui::IBeginDragHandler*>(c) != nullptr;
    return known.emplace(type, r).first->second;
}

// Merges what the object's live components offer. Only the type roles are cached; enabled state,
// interactability and trigger entries can change while the game runs, so they are read on each
// call.
Handlers HandlersOf(const GameObject& go) {
    Handlers h;
    for (const auto& owned : go.components()) {
        eng::Component* c = owned.get();
        if (c->IsDestroying() || !c->IsEnabled()) continue;
        const TypeRoles& roles = RolesOf(c);
        if (roles.trigger) {
            for (const auto& entry : dynamic_cast<ui::EventTrigger*>(c)->triggers) {
                switch (entry.eventID) {
                case ui::EventTriggerType::PointerClick: h.click = true; break;
                case ui::EventTriggerType::PointerDown:
                case ui::EventTriggerType::PointerUp: h.press = true; break;
                case ui::EventTriggerType::BeginDrag:
                case ui::EventTriggerType::Drag:
                case ui::EventTriggerType::EndDrag: h.drag = true; break;
                default: break;
                }
            }
            // Skips the merge below: the trigger's type claims every role, so a trigger with just
            // a PointerDown entry would also pass for a click and drag target.
            continue;
        }
        // A control that is not interactable adds nothing, but other components on the same object
        // still count.
        if (roles.selectable && !dynamic_cast<ui::Selectable*>(c)->IsInteractable()) continue;
        h.click = h.click || roles.click;
        h.press = h.press || roles.press;
        h.drag = h.drag || roles.drag;
    }
    // A plain Selectable (press look, no click) is not a target: pressing it does nothing.
    if (!h.click && !h.drag && h.press && go.GetComponent<ui::Selectable>() && !go.GetComponent<ui::EventTrigger>())
        h.press = false;
    return h;
}

// The object a press at point would go to for this kind of target.
GameObject* HandlerAt(Vector2 point, TargetKind kind) {
    ui::RaycastResult hit;
    if (!ui::RaycastScreen(point, hit)) return nullptr;
    switch (kind) {
    case TargetKind::Click: return ui::GetEventHandler<ui::IPointerClickHandler>(hit.gameObject);
    case TargetKind::Press: return ui::GetEventHandler<ui::IPointerDownHandler>(hit.gameObject);
    case TargetKind::Drag: {
        // An object may take drags without handling their beginning, hence the fallback to the
        // plain drag handler.
        GameObject* g = ui::GetEventHandler<ui::IBeginDragHandler>(hit.gameObject);
        return g ? g : ui::GetEventHandler<ui::IDragHandler>(hit.gameObject);
    }
    }
    return nullptr;
}

// Prepends each ancestor's name up to the root, giving the form Root/Panel/Button. Skills search
// this text for screen names, so the separator and order matter to them.
std::string PathOf(const eng::Transform* t) {
    std::string path = t->gameObject()->name();
    for (const eng::Transform* p = t->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
    return path;
}

const char* KindName(TargetKind kind) {
    switch (kind) {
    case TargetKind::Click: return "click";
    case TargetKind::Press: return "press";
    case TargetKind::Drag: return "drag";
    }
    return "?";
}

// One FNV-1a pass: xor the byte, then multiply, with unsigned wraparound intended. Taking h as a
// parameter lets calls be chained over several strings.
uint64_t Fnv(uint64_t h, std::string_view s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

// Rebuilds the target list from nothing, then the signature. Target pointers obtained from an
// earlier look are invalid afterwards, so callers must fetch them again.
void ScreenView::Observe() {
    targets_.clear();
    const Vector2 screen = eng::Screen::size();
    const eng::Rect screenRect{0.0f, 0.0f, screen.x, screen.y};
    for (GameObject* go : eng::Engine::AllGameObjects()) {
        if (go->IsDestroying() || !go->activeInHierarchy()) continue;
        const ui::RectTransform* rt = ui::RectTransform::Of(go->transform());
        if (!rt) continue;
        const Handlers h = HandlersOf(*go);
        if (!h.click && !h.press && !h.drag) continue;
        const eng::Rect rect = rt->worldRect();
        // Partial overlap is enough, touching an edge is not: on a screen 1080 wide, a rectangle
        // starting at 1080 is dropped, while one from 1000 to 1200 is kept.
        const bool onScreen = rect.x < screenRect.xMax() && rect.xMax() > 0.0f && rect.y < screenRect.yMax() && rect.yMax() > 0.0f;
        if (rect.width <= 0.0f || rect.height <= 0.0f || !onScreen) continue;

        Target t;
        t.object = go;
        t.name = go->name();
        t.path = PathOf(go->transform());
        t.root = go->transform()->root()->gameObject()->name();
        // A target gets a single kind, click before drag before press, and the probing below tests
        // that kind alone.
        t.kind = h.click ? TargetKind::Click : h.drag ? TargetKind::Drag : TargetKind::Press;
        t.rect = rect;
        // The centre first, then a grid over the rectangle: a target half covered by
        // another is still pressed where it shows.
        static constexpr std::array<float, 5> kFractions = {0.5f, 0.2f, 0.8f, 0.35f, 0.65f};
        // Up to 25 points are tried, row by row. For x 100 and width 200, the columns come in the
        // order 200, 140, 260, 170, 230.
        for (float fy : kFractions) {
            for (float fx : kFractions) {
                const Vector2 p{rect.x + rect.width * fx, rect.y + rect.height * fy};
                // Lets a target hanging off the edge be pressed on its visible part: with x -150
                // and width 200, the centre falls at -50 and is skipped, while fraction 0.8 gives
                // 10.
                if (p.x < 0.0f || p.y < 0.0f || p.x >= screen.x || p.y >= screen.y) continue;
                // The press must resolve to this very object; if a cover or another handler would
                // take it, the point does not count.
                if (HandlerAt(p, t.kind) == go) {
                    t.reachable = true;
                    t.point = p;
                    break;
                }
            }
            if (t.reachable) break;
        }
        // Covered targets are kept with reachable false, since some skills look up a strip or
        // screen by name without needing to press it.
        targets_.push_back(std::move(t));
    }
    uint64_t h = 1469598103934665603ull;
    // Only paths and kinds of reachable targets enter the signature, in scan order. A target that
    // merely moves leaves it unchanged; one that becomes covered changes it.
    for (const Target& t : targets_) {
        if (!t.reachable) continue;
        h = Fnv(h, t.path);
        h = Fnv(h, KindName(t.kind));
    }
    signature_ = h;
}

// With duplicate names the first reachable one in scan order wins. The pointer leads into the
// target list and lasts until the next Observe.
const Target* ScreenView::Reachable(std::string_view name) const {
    for (const Target& t : targets_)
        if (t.reachable && t.name == name) return &t;
    return nullptr;
}

const Target* ScreenView::Reachable(std::string_view name, std::string_view root) const {
    for (const Target& t : targets_)
        if (t.reachable && t.name == name && t.root == root) return &t;
    return nullptr;
}

// Counts covered targets too, so a root is still found while an overlay blocks it; a root without
// any on-screen target is not.
bool ScreenView::HasRoot(std::string_view root) const {
    return std::any_of(targets_.begin(), targets_.end(), [root](const Target& t) { return t.root == root; });
}

// The ordered JSON type keeps the keys as written here, and rect is x, y, width, height. An empty
// list gives [].
std::string ScreenView::DescribeJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Target& t : targets_) {
        list.push_back({{"path", t.path},
                        {"kind", KindName(t.kind)},
                        {"rect", {t.rect.x, t.rect.y, t.rect.width, t.rect.height}},
                        {"reachable", t.reachable}});
    }
    return list.dump();
}

} // namespace glacimel::bot
