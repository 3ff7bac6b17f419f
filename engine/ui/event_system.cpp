/*
 * Turns touches, and the hovering mouse if asked, into handler calls on the objects under them.
 * Once a frame Process gives each reported touch a slot in pointers_, and ProcessTouch raycasts
 * its position and runs enter/exit, press, drag and release in that order, all sharing the slot's
 * PointerEventData. Touches no longer reported are canceled; then hover and the gamepad focus run.
 * RaycastScreen needs none of this state and walks the canvas trees in reverse drawing order.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/detail/ui_system.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/graphic.h"

namespace eng::ui {

namespace {

std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> s;
    return s;
}

// Reused every raycast: no allocation once grown.
std::vector<Canvas*>& CanvasScratch() {
    static std::vector<Canvas*> s;
    return s;
}

constexpr float kDoubleClickSeconds = 0.3f;

// Masks above t (exclusive) must contain p for anything under t to be hit.
bool AncestorMasksContain(const Transform* t, Vector2 p) {
    // Starts at the parent because HitNode tests the mask on t itself. A nested canvas needs this:
    // its walk begins at the canvas, so masks higher up are not met on the way down.
    for (const Transform* a = t ? t->parent() : nullptr; a; a = a->parent())
        if (const RectTransform* rt = RectTransform::Of(a))
            if (const RectMask2D* m = rt->uiSlots().mask.get(); m && m->enabled() && a->gameObject()->activeInHierarchy())
                if (!rt->ContainsScreenPoint(p)) return false;
    return true;
}

// Depth-first search that stops at the first hit. blocks is passed by value, so a canvas group
// changes it for its own subtree while siblings keep the parent's answer.
bool HitNode(Transform* t, const Canvas* pass, Vector2 p, bool blocks, RaycastResult& out) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->IsDestroying()) return false;
    RectTransform* rt = RectTransform::Of(t);
    Graphic* graphic = nullptr;
    if (rt) {
        const detail::UiSlots& s = rt->uiSlots();
        // A nested canvas that sorts on its own is left, with its subtree, to its own pass; c !=
        // pass keeps the canvas being walked from skipping itself.
        if (const Canvas* c = s.canvas.get(); c && c != pass && c->enabled() && c->overrideSorting) return false;
        // Under a parent that does not block, a blocking group still yields false, unless it
        // ignores parent groups: then its own setting counts and its subtree can be hit again.
        if (const CanvasGroup* g = s.group.get(); g && g->enabled())
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : (blocks && g->blocksRaycasts);
        if (const RectMask2D* m = s.mask.get(); m && m->enabled() && !rt->ContainsScreenPoint(p)) return false;
        graphic = s.graphic.get();
    }
    const auto& kids = t->children();
    // Last sibling first, since it is drawn on top. The test comes before the decrement, so an
    // empty list ends at once instead of wrapping the unsigned index.
    for (size_t i = kids.size(); i-- > 0;)
        if (HitNode(kids[i], pass, p, blocks, out)) return true;
    // blocks is judged here and not on the way down, because a group deeper in the tree may ignore
    // its parents. rt is not null when graphic is set.
    if (graphic && blocks && graphic->enabled() && graphic->raycastTarget && rt->ContainsScreenPoint(p) &&
        graphic->IsRaycastLocationValid(p)) {
        out.gameObject = go;
        out.graphic = graphic;
        out.canvas = const_cast<Canvas*>(pass);
        out.screenPosition = p;
        return true;
    }
    return false;
}

GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* x = a->transform(); x; x = x->parent())
        for (Transform* y = b->transform(); y; y = y->parent())
            if (x == y) return x->gameObject();
    return nullptr;
}

} // namespace

bool RaycastScreen(Vector2 p, RaycastResult& out) {
    out = RaycastResult{};
    std::vector<Canvas*>& canvases = CanvasScratch();
    Canvas::GetSortedCanvases(canvases);
    for (size_t i = canvases.size(); i-- > 0;) {
        Canvas* c = canvases[i];
        Transform* t = c->transform();
        // From the parent up: HitNode applies the canvas's own group.
        const bool blocks = GroupsBlockRaycasts(t->parent());
        if (!AncestorMasksContain(t, p)) continue;
        if (HitNode(t, c, p, blocks, out)) return true;
    }
    return false;
}

// ------------------------------------------------------------------------- EventSystem

EventSystem* EventSystem::current() {
    auto& s = Systems();
    return s.empty() ? nullptr : s.front();
}

// Defined here, where FocusNavigator is complete: the header just declares it, and destroying the
// unique_ptr needs the full type.
EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

FocusNavigator& EventSystem::focus() {
    if (!focus_) focus_ = std::make_unique<FocusNavigator>();
    return *focus_;
}

const FocusNavigator& EventSystem::focus() const { return const_cast<EventSystem*>(this)->focus(); }

void EventSystem::Awake() {
    // Paired with OnDestroy, not OnDisable, so a disabled system still holds the frame hooks.
    detail::RetainUiSystem();
    pointers_.reserve(8);
    focus();
}

void EventSystem::OnEnable() {
    if (!Systems().empty())
        Debug::LogWarning("More than one EventSystem is enabled; the first one handles the pointers.");
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    ReleaseAll();
    if (focus_) focus_->Reset();
    std::erase(Systems(), this);
}

void EventSystem::OnDestroy() { detail::ReleaseUiSystem(); }

// Finds the pointer's slot, else resets a free one, else appends. Appending may move the slots, so
// don't keep the reference across a call with a new id.
EventSystem::PointerState& EventSystem::StateFor(int pointerId) {
    for (PointerState& ps : pointers_)
        if (ps.inUse && ps.data.pointerId == pointerId) return ps;
    for (PointerState& ps : pointers_)
        if (!ps.inUse) {
            ps = PointerState{};
            ps.inUse = true;
            ps.data.pointerId = pointerId;
            return ps;
        }
    PointerState& ps = pointers_.emplace_back();
    ps.inUse = true;
    ps.data.pointerId = pointerId;
    return ps;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    for (const PointerState& ps : pointers_)
        if (ps.inUse && ps.data.pointerId == pointerId) return &ps.data;
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    Vector2 pos = Input::mousePosition();
    bool found = pointerId <= 0; // the mouse is always somewhere
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch& t = Input::GetTouch(i);
        if (t.fingerId == std::max(pointerId, 0)) {
            pos = t.position;
            found = true;
        }
    }
    if (!found) return false;
    RaycastResult hit;
    return RaycastScreen(pos, hit);
}

void EventSystem::Process() {
    if (!isActiveAndEnabled()) return;
    for (PointerState& ps : pointers_) ps.seen = false;

    // Finger 0 and the mouse share pointer 0, so hover stays out while that touch is reported.
    bool finger0 = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i); // a copy: handlers never touch input, but be safe
        finger0 = finger0 || t.fingerId == 0;
        PointerState& ps = StateFor(t.fingerId);
        ps.seen = true;
        ProcessTouch(ps, static_cast<int>(t.phase), t.position, t.deltaPosition);
    }
    // Pointers that vanished without a release (input reset) are canceled.
    for (PointerState& ps : pointers_) {
        if (!ps.inUse || ps.seen) continue;
        ps.data.pointerCurrentRaycast = RaycastResult{}; // last frame's hit may be gone
        if (ps.pressed) Release(ps, true);
        // Pointer 0 keeps its slot: the hover step below measures delta from its last position and
        // needs pointerEnter to know what the mouse left.
        if (ps.data.pointerId != 0) {
            EnterExit(ps, nullptr);
            ps.inUse = false;
        }
    }
    // The hovering mouse: enter and exit follow it while no button is down.
    if (!finger0 && mouseHover) {
        PointerState& ps = StateFor(0);
        ps.seen = true;
        const Vector2 pos = Input::mousePosition();
        ps.data.delta = pos - ps.data.position;
        ps.data.position = pos;
        RaycastScreen(pos, ps.data.pointerCurrentRaycast);
        EnterExit(ps, ps.data.pointerCurrentRaycast.gameObject);
    }
    focus().Process();
}

void EventSystem::ProcessTouch(PointerState& ps, int phase, Vector2 position, Vector2 delta) {
    const auto tp = static_cast<TouchPhase>(phase);
    const bool ending = tp == TouchPhase::Ended || tp == TouchPhase::Canceled;
    PointerEventData& d = ps.data;
    // A touch that began again in the same frame as its previous release.
    if (tp == TouchPhase::Began && ps.pressed) Release(ps, false);

    d.position = position;
    d.delta = delta;
    RaycastScreen(position, d.pointerCurrentRaycast);
    GameObject* current = d.pointerCurrentRaycast.gameObject;

    if (!ps.pressed) {
        // Began, or a press and release inside one frame (the touch arrives as Ended),
        // or a touch that was down before this system started.
        EnterExit(ps, current);
        // The down handlers see no movement; delta is restored afterwards for Drag.
        d.delta = Vector2(0.0f);
        // A touch that arrives as Ended moved by delta since its press. At (110, 200) with delta
        // (30, 0) the press was at (80, 200), so Drag sees 30 pixels travelled and passes the
        // default threshold of 10.
        d.pressPosition = ending ? position - delta : position;
        Press(ps);
        d.delta = delta;
    } else {
        EnterExit(ps, current);
    }
    // The movement of a release frame still drags before the release.
    Drag(ps);
    if (ending) Release(ps, tp == TouchPhase::Canceled);
}

void EventSystem::Press(PointerState& ps) {
    PointerEventData& d = ps.data;
    GameObject* current = d.pointerCurrentRaycast.gameObject;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    d.used = false;
    d.pointerPressRaycast = d.pointerCurrentRaycast;

    GameObject* press = ExecuteHierarchy<IPointerDownHandler>(current, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that takes clicks but not presses still becomes the press target; without one,
    // Release has nothing to click.
    if (!press) press = GetEventHandler<IPointerClickHandler>(current);
    const float now = Time::unscaledTime();
    if (press && press == d.pointerPress.get() && now - d.clickTime < kDoubleClickSeconds)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    // Set after the down handlers, which therefore cannot read this press's target or drag object
    // from the data.
    d.pointerPress = press;
    d.rawPointerPress = current;
    GameObject* drag = GetEventHandler<IDragHandler>(current);
    d.pointerDrag = drag;
    if (drag)
        ExecuteEvent<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) {
            h.OnInitializePotentialDrag(d);
        });
    ps.pressed = true;
}

void EventSystem::Drag(PointerState& ps) {
    PointerEventData& d = ps.data;
    GameObject* drag = d.pointerDrag.get();
    if (!ps.pressed || !drag || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        // Total travel since the press, compared squared: (6, 8) gives 100, which is not below 10
        // × 10, so exactly 10 pixels starts the drag. Once dragging, no threshold applies.
        const Vector2 moved = d.position - d.pressPosition;
        const float th = pixelDragThreshold;
        if (d.useDragThreshold && glm::dot(moved, moved) < th * th) return;
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // Once a drag goes to another object, the pressed one is released without a click.
    if (GameObject* press = d.pointerPress.get(); press && press != drag) {
        // Sent while pointerPress still names the object; clearing it below keeps Release from
        // sending a second up.
        ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    if (GameObject* still = d.pointerDrag.get())
        ExecuteEvent<IDragHandler>(still, [&](IDragHandler& h) { h.OnDrag(d); });
}

// Sends up, then click or drop, then end drag, then the exits. A canceled release skips click and
// drop but sends the rest, so handlers can undo their pressed or dragging state.
void EventSystem::Release(PointerState& ps, bool canceled) {
    PointerEventData& d = ps.data;
    GameObject* current = d.pointerCurrentRaycast.gameObject;
    GameObject* press = d.pointerPress.get();
    if (press) ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* upHandler = GetEventHandler<IPointerClickHandler>(current);
    press = d.pointerPress.get(); // the up handler may have destroyed it
    // Click is tried before drop: an object that took both press and drag is still clicked when
    // released over itself, and then no drop is sent.
    if (!canceled && press && press == upHandler && d.eligibleForClick) {
        ExecuteEvent<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    } else if (!canceled && d.pointerDrag && d.dragging) {
        ExecuteHierarchy<IDropHandler>(current, [&](IDropHandler& h) { h.OnDrop(d); });
    }
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    // dragging and pointerDrag are cleared after this, so OnDrop and OnEndDrag can still read
    // them.
    if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging)
        ExecuteEvent<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.pointerDrag = nullptr;
    ps.pressed = false;
    // A lifted finger is over nothing.
    EnterExit(ps, nullptr);
}

// Exits run from the old object upwards and enters from the new one upwards, both stopping below
// the common ancestor. Going from Panel/Button to Panel/Icon exits Button and enters Icon; Panel
// hears nothing.
void EventSystem::EnterExit(PointerState& ps, GameObject* target) {
    PointerEventData& d = ps.data;
    GameObject* old = d.pointerEnter.get();
    if (old == target) return;
    GameObject* common = CommonRoot(old, target);
    Transform* stop = common ? common->transform() : nullptr;
    for (Transform* t = old ? old->transform() : nullptr; t && t != stop; t = t->parent())
        ExecuteEvent<IPointerExitHandler>(t->gameObject(), [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    // Changed between the loops: exit handlers still read the old object, enter handlers the new
    // one.
    d.pointerEnter = target;
    for (Transform* t = target ? target->transform() : nullptr; t && t != stop; t = t->parent())
        ExecuteEvent<IPointerEnterHandler>(t->gameObject(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

void EventSystem::ReleaseAll() {
    for (PointerState& ps : pointers_) {
        if (!ps.inUse) continue;
        ps.data.pointerCurrentRaycast = RaycastResult{}; // may name destroyed objects
        if (ps.pressed) Release(ps, true);
        EnterExit(ps, nullptr);
        ps.inUse = false;
    }
}

// ------------------------------------------------------------------------ EventTrigger

int EventTrigger::AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
    for (Entry& e : triggers)
        if (e.eventID == type) return e.callback.Add(std::move(fn));
    Entry& e = triggers.emplace_back();
    e.eventID = type;
    return e.callback.Add(std::move(fn));
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
    // Counted up front, so entries added by a callback wait for the next event; the second bound
    // covers a callback that removes some. Indices are used because growing a deque invalidates
    // its iterators.
    const size_t n = triggers.size();
    for (size_t i = 0; i < n && i < triggers.size(); ++i)
        if (triggers[i].eventID == type) triggers[i].callback.Invoke(e);
}

} // namespace eng::ui
