// Selectable controls: the press/disabled look shared by Button and Toggle.
//
// Looks (ART): a pressed control darkens its target graphic and moves its face down
// (pressedOffset reference pixels, the whole subtree drawn lower; hit-testing keeps the
// resting rectangle so a press near an edge still releases inside); both take
// fadeDuration (80 ms). A disabled control shows disabledColor in place of its colour.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace eng::ui {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
enum class Transition { None, ColorTint };

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color::White();
    Color pressedColor{0.86f, 0.80f, 0.85f, 1.0f}; // candy pink #FF5C93 → about #E0487D
    Color disabledColor = Color::FromHex("#B8B3C4", 0.6f);
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.08f; // seconds, unscaled
    // The disabled colour replaces the graphic's colour (else it tints it like the others).
    bool disabledReplaces = true;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic the tint acts on; at Awake, the graphic on this object when unset.
    Ref<Graphic> targetGraphic;
    // Reference pixels the face moves down while pressed (0: it stays).
    float pressedOffset = 8.0f;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable here and allowed by every canvas group above.
    bool IsInteractable() const;
    SelectionState currentState() const { return state_; }
    // The face's current offset in local units (negative y: down), animated.
    Vector2 visualOffset() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    void OnAttached() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Applies the state's look (instant skips the fade).
    void Refresh(bool instant);
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;

private:
    SelectionState Evaluate() const;
    bool interactable_ = true;
    SelectionState state_ = SelectionState::Normal;
    float offsetFrom_ = 0.0f, offsetTo_ = 0.0f, offsetStart_ = 0.0f, offsetDuration_ = 0.0f;
    bool lastInteractable_ = true;
};

// Raises onClick when pressed and released on it while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    Event<void()> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Clicks it from code (does nothing when not interactable or inactive).
    void Press();
};

// An on/off switch: a click flips isOn; graphic shows while on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic; // the check mark: enabled exactly while on
    Event<void(bool)> onValueChanged;

    bool isOn() const { return isOn_; }
    // Sets the value; notify raises onValueChanged when it changes.
    void SetIsOn(bool on, bool notify = true);

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnEnable() override;

private:
    bool isOn_ = true;
};

} // namespace eng::ui
