/*
 * Turns pointer events, the interactable flag and canvas-group permission into one of four visual
 * states, then animates tint and vertical offset towards it. Handlers only set flags and call
 * Refresh, which evaluates the state afresh and starts the fades. Update polls for permission
 * changes made elsewhere. Button and Toggle add click actions, each checking again that the
 * control is active and interactable.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/detail/ui_system.h"

namespace eng::ui {

namespace {
// Alpha is scaled as well, so a multiplier of 0.5 also halves the opacity.
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
} // namespace

void Selectable::OnAttached() {
    if (RectTransform* rt = detail::SlotOwner(this, "Selectable")) rt->uiSlots().selectable = this;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    lastInteractable_ = IsInteractable();
    Refresh(true);
}

void Selectable::OnDisable() {
    // Cleared first, so the control does not come back looking pressed or highlighted.
    isPointerDown_ = false;
    isPointerInside_ = false;
    Refresh(true);
}

void Selectable::Update() {
    // Canvas groups above can change without telling us.
    if (const bool on = IsInteractable(); on != lastInteractable_) {
        lastInteractable_ = on;
        Refresh(false);
    }
}

void Selectable::SetInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    // Brings the polled value up to date, so Update does not refresh a second time for the same
    // change.
    lastInteractable_ = IsInteractable();
    if (isActiveAndEnabled()) Refresh(false);
}

bool Selectable::IsInteractable() const { return interactable_ && GroupsAllowInteraction(transform()); }

// Order is priority: disabled hides a press, and a press outranks hovering, so a held control
// stays pressed after the pointer leaves it.
SelectionState Selectable::Evaluate() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Vector2 Selectable::visualOffset() const {
    float y = offsetTo_;
    if (offsetDuration_ > 0.0f) {
        const float k = (Time::unscaledTime() - offsetStart_) / offsetDuration_;
        if (k < 1.0f) y = Mathf::Lerp(offsetFrom_, offsetTo_, k);
    }
    return {0.0f, y};
}

void Selectable::Refresh(bool instant) {
    const SelectionState next = Evaluate();
    const float d = instant ? 0.0f : colors.fadeDuration;
    if (next != state_ || instant) {
        // Read before the fields below are overwritten. Releasing 0.04 s into an 0.08 s press of 8
        // units starts the return from -4, without a jump.
        const float from = visualOffset().y;
        offsetFrom_ = instant ? (next == SelectionState::Pressed ? -pressedOffset : 0.0f) : from;
        offsetTo_ = next == SelectionState::Pressed ? -pressedOffset : 0.0f;
        offsetStart_ = Time::unscaledTime();
        offsetDuration_ = d;
    }
    state_ = next;
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    Color tint = colors.normalColor;
    bool replace = false;
    switch (next) {
    case SelectionState::Normal: tint = colors.normalColor; break;
    case SelectionState::Highlighted: tint = colors.highlightedColor; break;
    case SelectionState::Pressed: tint = colors.pressedColor; break;
    case SelectionState::Disabled:
        replace = colors.disabledReplaces;
        tint = replace ? colors.normalColor : colors.disabledColor;
        break;
    }
    g->CrossFadeColor(Scaled(tint, colors.colorMultiplier), d);
    // Sent for every state, so leaving the disabled state fades the replacement back to 0.
    g->CrossFadeReplacement(colors.disabledColor, replace ? 1.0f : 0.0f, d);
}

void Selectable::OnPointerDown(PointerEventData&) {
    isPointerDown_ = true;
    Refresh(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    isPointerDown_ = false;
    Refresh(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    Refresh(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    Refresh(false);
}

// ------------------------------------------------------------------------------ Button

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// ------------------------------------------------------------------------------ Toggle

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::SetIsOn(bool on, bool notify) {
    // Runs before the equality check, so the graphic is brought into line even when the value does
    // not change.
    if (Graphic* g = graphic.get()) g->SetEnabled(on);
    if (on == isOn_) return;
    // Stored before the event, so listeners read the new value and setting the same value again
    // from one ends at the check above.
    isOn_ = on;
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

} // namespace eng::ui
