// Controller focus: a ring on one button of what is on top, moved by the controller and
// pressed with A, so every screen plays without touching it.
//
// Which buttons: active, interactable selectables a tap could reach — a raycast at the
// button's centre hits it or something inside it — so an open popup (its dim takes the
// taps under it) leaves only its own buttons. A focus that stops being reachable (a popup
// opened over it, its screen closed) moves to the last focused button that is reachable
// again, else to the largest one (the primary action).
//
// Moving: the D-pad, and the left stick while the virtual pointer is off (where the stick
// aims, it never moves the focus), to the nearest button in that direction; held, it repeats.
// A button scrolled out of a reachable scroll view counts too: moving to it scrolls it in.
// A presses the focused button the way a tap does (press state, then the click with its
// sound and haptic); B is the back key (see Input). The ring shows from the first use of
// the controller's navigation, and hides at the next real touch or click — and, while the
// virtual pointer is on, when the stick or the trigger aims it; the first press that shows
// the ring only shows it. While the ring shows, A presses the button rather than holding
// the virtual pointer.
//
// Owned by the EventSystem, which runs Process after the frame's pointer events; the
// interface renderer draws the ring and the virtual pointer's cursor over every canvas.
#pragma once

#include <array>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"

namespace eng::ui {

class Selectable;
class ScrollRect;

class FocusNavigator {
public:
    // The pointer id of the presses A makes (no finger has it).
    static constexpr int kPointerId = -2;

    // The ring, in reference pixels of the focused button's canvas: an aqua band outside
    // the button with a white inner edge, breathing in and out.
    Color ringColor = Color::FromHex("#28C4D8");
    Color ringEdgeColor = Color::White();
    float ringWidth = 10.0f;
    float ringGap = 10.0f;       // from the button's edge, at the pulse's smallest
    float pulseAmount = 6.0f;    // how far the ring breathes out
    float pulseSeconds = 1.2f;
    // Held directions repeat after repeatDelay, then every repeatInterval (unscaled seconds).
    float repeatDelay = 0.4f;
    float repeatInterval = 0.15f;

    GameObject* focused() const { return focus_.get(); }
    // The ring is showing this frame.
    bool ringVisible() const { return wanted_ && focus_; }
    // Puts the focus on a selectable's object (nullptr: none); the ring does not show by it.
    void SetFocus(GameObject* go);

    // One frame of controller navigation; the EventSystem calls it after the pointers.
    void Process();
    // Appends the ring and the virtual pointer's cursor (when they show) to out.
    void AppendDrawing(DrawList& out) const;
    // Ends a press without a click and forgets the focus (the EventSystem is disabled).
    void Reset();

private:
    enum class Direction { None, Up, Down, Left, Right };
    struct Candidate {
        Selectable* selectable = nullptr;
        Rect rect;
        ScrollRect* scrollIn = nullptr; // out of this view's viewport: scroll it in first
    };
    Direction HeldDirection() const;
    bool Step(Direction d, float dt);
    // withScrolled: also the buttons scrolled out of a reachable scroll view.
    void Gather(std::vector<Candidate>& out, bool withScrolled) const;
    bool Reachable(const Selectable* s) const;
    void EnsureFocus();
    void Move(Direction d);
    void Remember(GameObject* go);
    void Press();
    void Release(bool click);

    Ref<GameObject> focus_;
    std::array<Ref<GameObject>, 8> history_{}; // most recent first
    bool wanted_ = false;      // the controller navigates: the ring shows
    Direction repeating_ = Direction::None;
    float repeatTimer_ = 0.0f;
    Ref<GameObject> pressed_;
    PointerEventData pressData_;
    std::vector<Candidate> candidates_; // scratch: grown once, then reused
};

} // namespace eng::ui
