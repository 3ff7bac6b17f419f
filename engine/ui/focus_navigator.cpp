/*
 * Lets a gamepad work the interface by keeping one focused object, moving it by direction,
 * pressing it with A and drawing a ring around it. EventSystem::Process calls Process after the
 * pointers; it turns the held direction into timed steps, makes sure the focus can be reached,
 * then moves or presses. Candidates are judged by the raycast a tap would use, so covered buttons
 * drop out, while ones scrolled out of view can be brought in by Move. wanted_ records whether the
 * gamepad is steering the focus; a pointer press clears it. AppendDrawing also draws the virtual
 * pointer's cursor.
 */
#include "engine/ui/focus_navigator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/input/gamepad.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

namespace {

// Scratch for the walks: grown once, then reused without allocating.
std::vector<Canvas*>& CanvasScratch() {
    static std::vector<Canvas*> s;
    return s;
}

bool IsAtOrUnder(const GameObject* go, const GameObject* root) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

Selectable* SelectableOf(const GameObject* go) {
    if (!go) return nullptr;
    const RectTransform* rt = RectTransform::Of(go->transform());
    return rt ? rt->uiSlots().selectable.get() : nullptr;
}

// Screen pixels per local unit of a rect (its canvas's scale and its own).
float PixelsPerUnit(const RectTransform& rt) {
    // Length of the matrix's first column, the local x axis on screen: a canvas scale of 2 and an
    // own scale of 1.5 give 3. Rotation in the plane does not change it, and y is taken to scale
    // like x.
    const Matrix4& m = rt.localToWorldMatrix();
    return glm::length(Vector2(m[0]));
}

// The distance between two spans along one axis; 0 when they overlap.
float SpanGap(float a0, float a1, float b0, float b1) { return std::max({0.0f, b0 - a1, a0 - b1}); }

// The art guide's look for the cursor: white with the dark outline of text on the scene.
const Color kCursorOutline = Color::FromHex("#3A2C4A", 0.85f);
const Color kCursorHeld = Color::FromHex("#FF5C93", 0.7f);

void PushRing(DrawList& out, Rect r, float radius, float width, Color color) {
    DrawCommand& c = out.commands.emplace_back();
    c.kind = DrawKind::Rect;
    c.rect = r;
    c.color = Color::Clear();
    c.style.radius = radius;
    c.style.outlineWidth = width;
    c.style.outlineColor = color;
}

void PushDisc(DrawList& out, Vector2 centre, float radius, Color fill, float outline, Color outlineColor) {
    DrawCommand& c = out.commands.emplace_back();
    c.kind = DrawKind::Rect;
    // A square with side 2 × radius and corners rounded by radius is a circle.
    c.rect = {centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius};
    c.color = fill;
    c.style.radius = radius;
    c.style.outlineWidth = outline;
    c.style.outlineColor = outlineColor;
}

Rect Grown(Rect r, float by) { return {r.x - by, r.y - by, r.width + 2.0f * by, r.height + 2.0f * by}; }

const RectTransform* ViewOf(const ScrollRect& sr) {
    if (const RectTransform* v = sr.viewport.get()) return v;
    return RectTransform::Of(sr.transform());
}

// The screen pixels content must move along the view's axes for r to be inside view.
Vector2 ShiftInto(const Rect& r, const Rect& view, const ScrollRect& sr) {
    // With a view from 0 to 100, a span from 90 to 130 gives -30, one from -20 to 20 gives +20,
    // and one from 40 to 200 is too wide and gives -40, which puts its start at the view's edge.
    auto along = [](float lo, float hi, float vlo, float vhi) {
        if (hi - lo > vhi - vlo) return vlo - lo; // wider than the view: show its start
        if (lo < vlo) return vlo - lo;
        if (hi > vhi) return vhi - hi;
        return 0.0f;
    };
    // An axis the view does not scroll gets no shift, even when the rectangle sticks out there.
    return {sr.horizontal ? along(r.x, r.xMax(), view.x, view.xMax()) : 0.0f,
            sr.vertical ? along(r.y, r.yMax(), view.y, view.yMax()) : 0.0f};
}

bool Contains(const Rect& r, Vector2 p) { return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax(); }

} // namespace

void FocusNavigator::SetFocus(GameObject* go) {
    // Setting the same object again leaves a running press alone; a real change ends it without a
    // click. Whether go can be reached is not checked here: EnsureFocus does that on a later
    // Process.
    if (go == focus_.get()) return;
    if (pressed_) Release(false);
    focus_ = go;
    if (go) Remember(go);
}

void FocusNavigator::Reset() {
    // The press ends without a click. history_ is kept, so EnsureFocus can return to an earlier
    // button, and with repeating_ at None a direction still held counts as a new step.
    if (pressed_) Release(false);
    focus_ = nullptr;
    wanted_ = false;
    repeating_ = Direction::None;
}

FocusNavigator::Direction FocusNavigator::HeldDirection() const {
    // A button pressed this frame wins over one still held from before.
    constexpr std::pair<GamepadButton, Direction> kPad[] = {{GamepadButton::DpadUp, Direction::Up},
                                                            {GamepadButton::DpadDown, Direction::Down},
                                                            {GamepadButton::DpadLeft, Direction::Left},
                                                            {GamepadButton::DpadRight, Direction::Right}};
    for (const auto& [b, d] : kPad)
        if (Gamepad::GetButtonDown(b)) return d;
    for (const auto& [b, d] : kPad)
        if (Gamepad::GetButton(b)) return d;
    // In pointer mode the stick aims the pointer, so just the pad moves the focus.
    if (VirtualPointer::enabled()) return Direction::None;
    const Vector2 s = Gamepad::leftStick();
    // Half travel on the stronger axis is needed: (0.4, 0.3) is no direction, (0.6, -0.8) is Down.
    // Equal axes fall through to vertical.
    if (std::max(std::fabs(s.x), std::fabs(s.y)) < 0.5f) return Direction::None;
    if (std::fabs(s.x) > std::fabs(s.y)) return s.x > 0.0f ? Direction::Right : Direction::Left;
    return s.y > 0.0f ? Direction::Up : Direction::Down;
}

bool FocusNavigator::Step(Direction d, float dt) {
    // A new direction steps at once and then waits repeatDelay; while it stays held, further steps
    // come repeatInterval apart. Letting go resets this, so tapping quickly is not slowed by the
    // delay.
    if (d != repeating_) {
        repeating_ = d;
        repeatTimer_ = repeatDelay;
        return d != Direction::None;
    }
    if (d == Direction::None) return false;
    repeatTimer_ -= dt;
    if (repeatTimer_ > 0.0f) return false;
    // Added, not assigned, so an overshoot carries over: with an interval of 0.1 s, firing 0.02 s
    // late leaves 0.08 s to the next step.
    repeatTimer_ += repeatInterval;
    return true;
}

void FocusNavigator::Process() {
    const bool pointerMode = VirtualPointer::enabled();
    if (Input::pointerPressedThisFrame()) {
        if (pressed_) Release(false);
        wanted_ = false;
    }
    // Where the stick aims, aiming hands A back to the pointer.
    if (pointerMode && (Gamepad::leftStick() != Vector2(0.0f) || Gamepad::GetAxis(GamepadAxis::RightTrigger) > 0.0f))
        wanted_ = false;

    // Runs even while the ring is hidden, so that the repeat state follows what is held and a
    // direction kept down does not look new later.
    const bool step = Step(HeldDirection(), Time::unscaledDeltaTime());
    const bool aDown = Gamepad::GetButtonDown(GamepadButton::A);
    if (!wanted_) {
        // In pointer mode A holds the pointer; elsewhere it, like a direction, shows the ring.
        if (step || (aDown && !pointerMode)) {
            wanted_ = true;
            EnsureFocus();
        }
    } else {
        // First, so that Move and Press start from something reachable; it may leave the focus
        // empty, hence the test before Press.
        EnsureFocus();
        // Step has just confirmed repeating_ as the held direction, so it is not None here.
        if (step) Move(repeating_);
        if (aDown && focus_) Press();
    }
    // Ends the press when A is up or the focus has gone elsewhere. It clicks when the focus is
    // still on the pressed object and a tap would still reach it, so a button covered while A was
    // held gets its up but no click.
    if (pressed_ && (!Gamepad::GetButton(GamepadButton::A) || pressed_.get() != focus_.get()))
        Release(pressed_.get() == focus_.get() && Reachable(SelectableOf(pressed_.get())));
    VirtualPointer::SetAHolds(!ringVisible());
}

// Asks whether a tap on the centre would land on this selectable: the centre must be on screen and
// the topmost hit must be its object or a descendant, such as a label. Null answers false, so
// SelectableOf's result can be passed straight in.
bool FocusNavigator::Reachable(const Selectable* s) const {
    if (!s || !s->isActiveAndEnabled() || !s->IsInteractable()) return false;
    const RectTransform* rt = RectTransform::Of(s->transform());
    if (!rt) return false;
    const Vector2 c = rt->worldRect().center();
    if (c.x < 0.0f || c.y < 0.0f || c.x > static_cast<float>(Screen::width()) || c.y > static_cast<float>(Screen::height()))
        return false;
    RaycastResult hit;
    return RaycastScreen(c, hit) && IsAtOrUnder(hit.gameObject, s->gameObject());
}

void FocusNavigator::Gather(std::vector<Candidate>& out, bool withScrolled) const {
    out.clear();
    // This file's own scratch list, separate from the one RaycastScreen fills; sharing one would
    // let the raycasts made by add overwrite the list while it is walked.
    std::vector<Canvas*>& canvases = CanvasScratch();
    Canvas::GetSortedCanvases(canvases);
    auto add = [&](Selectable* s, const RectTransform& rt) {
        if (Reachable(s)) {
            out.push_back({s, rt.worldRect()});
            return;
        }
        if (!withScrolled || !s->isActiveAndEnabled() || !s->IsInteractable()) return;
        // Hidden only by its scroll view: the view itself must be where a tap reaches.
        ScrollRect* sr = s->gameObject()->GetComponentInParent<ScrollRect>();
        const RectTransform* view = sr && sr->isActiveAndEnabled() && sr->content ? ViewOf(*sr) : nullptr;
        // Scrolling moves the content alone, so a button beside it, still under the ScrollRect,
        // cannot be brought in this way.
        if (!view || !IsAtOrUnder(s->gameObject(), sr->content->gameObject())) return;
        const Rect v = view->worldRect();
        RaycastResult hit;
        // A centre already inside the view means something else hides the button, which scrolling
        // would not cure. The raycast at the view's own centre rejects views that are themselves
        // covered.
        if (Contains(v, rt.worldRect().center()) || !RaycastScreen(v.center(), hit) || !IsAtOrUnder(hit.gameObject, sr->gameObject()))
            return;
        out.push_back({s, rt.worldRect(), sr});
    };
    // Each canvas's own tree: nested canvases that sort on their own come as their own entries.
    auto walk = [&](auto&& self, Transform* t, const Canvas* pass) -> void {
        GameObject* go = t->gameObject();
        if (!go->activeSelf() || go->IsDestroying()) return;
        if (RectTransform* rt = RectTransform::Of(t)) {
            const detail::UiSlots& slots = rt->uiSlots();
            // The same rule as in HitNode, so that a selectable is gathered in one canvas pass and
            // not twice.
            if (const Canvas* c = slots.canvas.get(); c && c != pass && c->enabled() && c->overrideSorting) return;
            if (Selectable* s = slots.selectable.get()) add(s, *rt);
        }
        for (Transform* child : t->children()) self(self, child, pass);
    };
    for (Canvas* c : canvases) walk(walk, c->transform(), c);
}

void FocusNavigator::Remember(GameObject* go) {
    // Keeps the latest focus first without duplicates. With four slots A B C D, remembering C
    // gives C A B D, and a new E takes the last slot and gives E A B C. At least one slot is
    // required.
    auto it = std::find_if(history_.begin(), history_.end(), [go](const Ref<GameObject>& r) { return r.get() == go; });
    if (it == history_.end()) it = history_.end() - 1;
    std::rotate(history_.begin(), it, it + 1);
    history_[0] = go;
}

void FocusNavigator::EnsureFocus() {
    if (Reachable(SelectableOf(focus_.get()))) return;
    if (pressed_) Release(false);
    for (const Ref<GameObject>& r : history_)
        if (r && r.get() != focus_.get() && Reachable(SelectableOf(r.get()))) {
            focus_ = r;
            // This reorders history_, which r refers into, so the loop has to end right after it.
            Remember(r.get());
            return;
        }
    std::vector<Candidate>& all = candidates_;
    Gather(all, false);
    const Candidate* best = nullptr;
    // With no usable history the largest area wins: 200 × 60 beats 100 × 100. On a tie the first
    // one gathered stays.
    for (const Candidate& c : all)
        if (!best || c.rect.width * c.rect.height > best->rect.width * best->rect.height) best = &c;
    focus_ = best ? best->selectable->gameObject() : nullptr;
    if (best) Remember(focus_.get());
}

void FocusNavigator::Move(Direction d) {
    const RectTransform* from = focus_ ? RectTransform::Of(focus_->transform()) : nullptr;
    if (!from) return;
    const Rect a = from->worldRect();
    const Vector2 dir = d == Direction::Up ? Vector2(0.0f, 1.0f)
                        : d == Direction::Down ? Vector2(0.0f, -1.0f)
                        : d == Direction::Left ? Vector2(-1.0f, 0.0f)
                                               : Vector2(1.0f, 0.0f);
    const bool vertical = dir.x == 0.0f;
    std::vector<Candidate>& all = candidates_;
    Gather(all, true);
    const Candidate* best = nullptr;
    float bestScore = 0.0f;
    for (const Candidate& c : all) {
        if (c.selectable->gameObject() == focus_.get()) continue;
        const Vector2 v = c.rect.center() - a.center();
        const float along = glm::dot(v, dir);
        // Drops what lies behind, level with us or less than a pixel ahead.
        if (along < 1.0f) continue;
        // Off to the side costs more than distance ahead, least for a button in the same
        // row (or column): its span across the direction overlaps ours.
        const float gap = vertical ? SpanGap(a.x, a.xMax(), c.rect.x, c.rect.xMax())
                                   : SpanGap(a.y, a.yMax(), c.rect.y, c.rect.yMax());
        const float offset = std::fabs(vertical ? v.x : v.y);
        // Far off to the side is another direction altogether.
        if (gap > 0.0f && offset > 3.0f * along) continue;
        // Lowest wins. Straight ahead at 300 scores 300; 100 ahead with a gap of 20 and an offset
        // of 120 scores 100 + 2 × (20 + 30) = 200 and is chosen.
        const float score = along + 2.0f * (gap + 0.25f * offset);
        if (!best || score < bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    if (!best) return;
    if (ScrollRect* sr = best->scrollIn) {
        RectTransform* content = sr->content.get();
        const RectTransform* parent = RectTransform::Of(content->transform()->parent());
        // The shift is in screen pixels but anchoredPosition is in the parent's units: 90 pixels
        // at 1.5 pixels per unit become 60 units. The lower bound below avoids dividing by zero
        // for a collapsed scale.
        const float ppu = parent ? PixelsPerUnit(*parent) : 1.0f;
        // Room for the ring beside the card, where the view has it.
        const RectTransform* cardRect = RectTransform::Of(best->selectable->transform());
        const float margin = (ringGap + pulseAmount + ringWidth) * PixelsPerUnit(*cardRect);
        const Rect view = ViewOf(*sr)->worldRect();
        // The margin is used if card and margins fit on both axes; otherwise ShiftInto could take
        // the card for wider than the shrunken view and align its start instead.
        const Rect inner = view.width > best->rect.width + 2.0f * margin && view.height > best->rect.height + 2.0f * margin
                               ? Grown(view, -margin)
                               : view;
        const Vector2 shift = ShiftInto(best->rect, inner, *sr);
        sr->StopMovement();
        content->SetAnchoredPosition(content->anchoredPosition() + shift / std::max(ppu, 1e-6f));
    }
    SetFocus(best->selectable->gameObject());
}

void FocusNavigator::Press() {
    GameObject* target = focus_.get();
    const RectTransform* rt = target ? RectTransform::Of(target->transform()) : nullptr;
    if (!rt) return;
    pressData_ = PointerEventData{};
    pressData_.pointerId = kPointerId;
    pressData_.position = pressData_.pressPosition = rt->worldRect().center();
    pressData_.eligibleForClick = true;
    RaycastScreen(pressData_.position, pressData_.pointerCurrentRaycast);
    pressData_.pointerPressRaycast = pressData_.pointerCurrentRaycast;
    pressData_.pointerPress = target;
    pressData_.rawPointerPress = target;
    pressData_.clickTime = Time::unscaledTime();
    pressData_.clickCount = 1;
    // Set before the handlers run, so that one which calls SetFocus or Reset ends this press
    // properly.
    pressed_ = target;
    ExecuteHierarchy<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(pressData_); });
}

void FocusNavigator::Release(bool click) {
    GameObject* target = pressed_.get();
    // Cleared before the handlers run, so that one which changes the focus does not release a
    // second time.
    pressed_ = nullptr;
    if (!target) return;
    ExecuteEvent<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(pressData_); });
    if (click) ExecuteEvent<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(pressData_); });
    pressData_.eligibleForClick = false;
    pressData_.pointerPress = nullptr;
}

void FocusNavigator::AppendDrawing(DrawList& out) const {
    const float now = Time::unscaledTime();
    if (const RectTransform* rt = ringVisible() ? RectTransform::Of(focus_->transform()) : nullptr) {
        const float s = PixelsPerUnit(*rt);
        // Swings between 0 and 1: with pulseSeconds at 2 it is 1 after 0.5 s and 0 after 1.5 s.
        // The 0.1 floor prevents a division by zero, and unscaled time keeps the pulse independent
        // of the game's time scale.
        const float k = 0.5f + 0.5f * std::sin(now * 6.2831853f / std::max(0.1f, pulseSeconds));
        float radius = 0.0f;
        if (const auto* image = dynamic_cast<const Image*>(rt->uiSlots().graphic.get())) radius = image->cornerRadius;
        const float gap = (ringGap + pulseAmount * k) * s;
        const float width = ringWidth * s;
        const Rect r = rt->worldRect();
        Color band = ringColor;
        band.a *= 0.8f + 0.2f * k;
        // The corner radius grows by the same amount as the rectangle, so the ring keeps an even
        // distance around the corners.
        PushRing(out, Grown(r, gap + width), radius * s + gap + width, width, band);
        PushRing(out, Grown(r, gap), radius * s + gap, std::max(1.0f, 3.0f * s), ringEdgeColor);
    }
    if (VirtualPointer::enabled() && VirtualPointer::active()) {
        // Sized like a fingertip on the 1080×1920 reference.
        const float s = std::sqrt(static_cast<float>(Screen::width()) / 1080.0f * static_cast<float>(Screen::height()) / 1920.0f);
        const Vector2 p = VirtualPointer::position();
        const bool held = VirtualPointer::held();
        // Shrinks while held: on a 1080 × 1920 screen it goes from 36 to 30 pixels, on 2160 ×
        // 3840, where s is 2, from 72 to 60.
        const float radius = (held ? 30.0f : 36.0f) * s;
        PushDisc(out, p, radius + 4.0f * s, Color::Clear(), 4.0f * s, kCursorOutline);
        PushDisc(out, p, radius, held ? kCursorHeld : Color(1.0f, 1.0f, 1.0f, 0.3f), 7.0f * s, Color::White());
        PushDisc(out, p, 7.0f * s, Color::White(), 0.0f, Color::Clear());
    }
}

} // namespace eng::ui
