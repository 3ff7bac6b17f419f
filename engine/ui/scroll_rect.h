// ScrollRect: drags a content rectangle inside a viewport, with elastic or clamped
// edges and inertia, and reports its position normalised to 0..1.
//
// Positions and velocity are in the content's parent space (local units), velocity
// per second of unscaled time. Normalised 0 shows the content's left / bottom edge, 1
// its right / top edge. The drag handlers run on the ScrollRect's object, so other
// components there (an EventTrigger, a snapper) receive the same drag events; the
// events below carry them too.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // null: this object's rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        // seconds the elastic return takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    // Raised with normalizedPosition after any change of position or bounds (in LateUpdate).
    Event<void(Vector2)> onValueChanged;
    Event<void(PointerEventData&)> onBeginDrag;
    Event<void(PointerEventData&)> onDrag;
    Event<void(PointerEventData&)> onEndDrag;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vector2(0.0f); }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    // Moves the content so the value holds; stops the motion along that axis.
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

protected:
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds2 {
        Vector2 min{0.0f}, max{0.0f};
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds2&) const = default;
    };
    RectTransform* ViewRect() const;
    void UpdateBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedPosition(float value, int axis);
    void EnsureLayoutHasRebuilt() const;
    void UpdatePrevData();

    Vector2 velocity_{0.0f};
    bool dragging_ = false;
    Vector2 pointerStartLocal_{0.0f};
    Vector2 contentStartPosition_{0.0f};
    Vector2 prevPosition_{0.0f};
    Bounds2 prevViewBounds_, prevContentBounds_;
    mutable Bounds2 viewBounds_, contentBounds_;
    mutable bool hasRebuiltLayout_ = false;
};

} // namespace eng::ui
