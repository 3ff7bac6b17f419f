// Pointer events: raycasts into the canvases, the handler interfaces components
// implement, the EventSystem that turns touches and the mouse into events each frame,
// and EventTrigger (per-event std::function lists).
//
// Dispatch: an event goes to the nearest object, from the one hit upwards, that has a
// component implementing its handler; every such enabled component on that object is
// called, in component order (so a ScrollRect and an EventTrigger on the same object
// both see a drag). Enter and exit go to each object entered or left, not bubbling.
// A click needs the press and the release on the same click handler, without a drag
// having been handed to another object in between. Handlers run on the main thread,
// after input and before any Update of the frame.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace eng::ui {

class Graphic;
class Canvas;
class FocusNavigator;

// The topmost graphic under a screen point. Plain pointers: valid in the frame the
// raycast ran (the event system raycasts afresh every frame).
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;   // the canvas whose pass found it
    Vector2 screenPosition{0.0f};
    bool isValid() const { return gameObject != nullptr; }
};

// Hits the canvases at a screen point, topmost first: canvases by sorting order, then
// later siblings (drawn on top) before earlier ones and children before their parent.
// Inactive objects, disabled graphics, graphics without raycastTarget, graphics under a
// canvas group that does not block raycasts and points outside a RectMask2D are
// skipped. Answers whether something was hit.
bool RaycastScreen(Vector2 screenPoint, RaycastResult& out);

class PointerEventData {
public:
    int pointerId = 0;              // the finger id; 0 is the mouse too
    Vector2 position{0.0f};         // screen pixels, y up
    Vector2 delta{0.0f};            // movement this frame
    Vector2 pressPosition{0.0f};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;    // object the pointer is over (entered last)
    Ref<GameObject> pointerPress;    // object that took the press (gets up and click)
    Ref<GameObject> rawPointerPress; // object hit at the press, handler or not
    Ref<GameObject> pointerDrag;     // object that takes the drag
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;    // handlers of InitializePotentialDrag may turn it off
    int clickCount = 0;
    float clickTime = 0.0f;          // unscaled time of the last press
    bool used = false;
    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

// Handler interfaces: implement them on components.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};

// Calls fn(handler) on every enabled component of go implementing H (go active).
// Answers whether any was called. Handlers may add components meanwhile.
template <class H, class F>
bool ExecuteEvent(GameObject* go, F&& fn) {
    if (!go || !go->activeInHierarchy()) return false;
    bool any = false;
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->IsDestroying() || !c->IsEnabled()) continue;
        if (H* h = dynamic_cast<H*>(c)) {
            any = true;
            fn(*h);
        }
    }
    return any;
}

// Whether go has an enabled component implementing H.
template <class H>
bool CanHandle(const GameObject* go) {
    if (!go) return false;
    for (const auto& c : go->components())
        if (!c->IsDestroying() && c->IsEnabled() && dynamic_cast<const H*>(c.get())) return true;
    return false;
}

// The nearest object at or above go (active) with a handler for H; nullptr when none.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    if (!go || !go->activeInHierarchy()) return nullptr;
    for (Transform* t = go->transform(); t; t = t->parent())
        if (CanHandle<H>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Sends to the nearest handler at or above go; answers the object that handled it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) ExecuteEvent<H>(target, fn);
    return target;
}

// One per world. Each frame, after input, raycasts every touch (and the hovering
// mouse) and dispatches the pointer events, then runs the controller's focus.
// current() is the first enabled one.
class EventSystem : public Behaviour {
public:
    static EventSystem* current();
    EventSystem();
    ~EventSystem() override;

    // Screen pixels a press must travel before it becomes a drag.
    float pixelDragThreshold = 10.0f;
    // The mouse sends enter/exit while no button is down (desktop hover). Off by default:
    // the game is touch-first, and the mouse is finger 0, so hover would re-enter what
    // a lifted finger just left.
    bool mouseHover = false;

    // Whether the pointer is over an interface graphic that takes raycasts. -1 (and 0)
    // ask about touch 0, else the mouse; other ids about that finger (false when up).
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The data of a pointer seen this frame or held; nullptr when unknown.
    const PointerEventData* GetPointerData(int pointerId) const;

    // Runs the frame's pointer processing. The interface's frame hook calls it.
    void Process();
    // The controller's focus over the buttons (focus_navigator.h).
    FocusNavigator& focus();
    const FocusNavigator& focus() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct PointerState {
        PointerEventData data;
        bool pressed = false; // between its press and its release
        bool seen = false;    // present this frame
        bool inUse = false;   // slot holds a pointer
    };
    PointerState& StateFor(int pointerId);
    void ProcessTouch(PointerState& ps, int phase, Vector2 position, Vector2 delta);
    void Press(PointerState& ps);
    void Drag(PointerState& ps);
    void Release(PointerState& ps, bool canceled);
    void EnterExit(PointerState& ps, GameObject* target);
    void ReleaseAll();

    std::vector<PointerState> pointers_;
    std::unique_ptr<FocusNavigator> focus_;
};

enum class EventTriggerType {
    PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick,
    InitializePotentialDrag, BeginDrag, Drag, EndDrag, Drop,
};

// Calls functions for chosen events on its object. It handles every kind, so events
// stop bubbling at its object (as a catch-all handler does).
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Event<void(PointerEventData&)> callback;
    };
    // A deque: adding entries never moves the ones that exist (even inside a callback).
    std::deque<Entry> triggers;

    // Adds fn to the first entry for type (made when missing); answers the listener id.
    int AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn);

    void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Fire(EventTriggerType::InitializePotentialDrag, e); }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Fire(EventTriggerType::Drop, e); }

private:
    void Fire(EventTriggerType type, PointerEventData& e);
};

} // namespace eng::ui
