// RectTransform: a transform with a rectangle laid out relative to its parent's rectangle.
//
// The rectangle's size is the parent's size times (anchorMax − anchorMin) plus sizeDelta;
// its pivot sits at anchoredPosition from the anchor reference point (the anchors blended
// by the pivot). The local position of the transform follows from those values and is
// kept in step whenever the parent's rectangle changes. Setting the local position
// directly (or reparenting with worldPositionStays) updates anchoredPosition instead.
// Interface world space is screen pixels with y up.
#pragma once

#include <array>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace eng::ui {

class Graphic;
class Canvas;
class CanvasScaler;
class CanvasGroup;
class RectMask2D;
class Selectable;
class LayoutGroup;
class ContentSizeFitter;
class LayoutElement;

namespace detail {
// The interface components on one object, registered when attached, so the per-frame
// walks read them without searching the component list. Refs read null once destroyed.
struct UiSlots {
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Ref<CanvasScaler> scaler;
    Ref<CanvasGroup> group;
    Ref<RectMask2D> mask;
    Ref<Selectable> selectable;
    Ref<LayoutGroup> layout;
    Ref<ContentSizeFitter> fitter;
    Ref<LayoutElement> element;
};
} // namespace detail

enum class Axis { Horizontal = 0, Vertical = 1 };
enum class Edge { Left, Right, Top, Bottom };

class RectTransform : public Transform {
public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    // Lower-left corner relative to the lower-left anchor, and upper-right to upper-right.
    Vector2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    Vector2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vector2(1.0f) - pivot_); }

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    // Moves the rectangle: anchoredPosition stays, so the rectangle shifts around the pivot.
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // Change the edges; keep the other edge where it is.
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Anchors, pivot, position and size in one call (one relayout of the children).
    void SetLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition, Vector2 sizeDelta);
    // Stretch over the whole parent (anchors 0..1, zero offsets).
    void SetStretch() { SetLayout({0.0f, 0.0f}, {1.0f, 1.0f}, pivot_, {0.0f, 0.0f}, {0.0f, 0.0f}); }
    // Makes the size along one axis `size`, with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge, `inset` from it, with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in local space; (0, 0) is the pivot.
    Rect rect() const { return rect_; }
    Vector2 size() const { return {rect_.width, rect_.height}; }
    // Corners in local / world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    // The axis-aligned screen rectangle around the world corners.
    Rect worldRect() const;
    // A screen point in this rectangle's local space (z dropped); rotation and scale honoured.
    Vector2 ScreenToLocal(Vector2 screenPoint) const;
    bool ContainsScreenPoint(Vector2 screenPoint) const { return rect_.Contains(ScreenToLocal(screenPoint)); }

    // Bumped whenever this rectangle's size or placement in its parent changes.
    uint64_t rectVersion() const { return rectVersion_; }

    // Internal: the interface components of this object.
    detail::UiSlots& uiSlots() { return slots_; }
    const detail::UiSlots& uiSlots() const { return slots_; }

    // This transform as a RectTransform, or nullptr.
    // Layout and hit tests ask this of every node each frame: a flag, not a dynamic_cast.
    static RectTransform* Of(Transform* t) { return t && t->isRectTransform() ? static_cast<RectTransform*>(t) : nullptr; }
    static const RectTransform* Of(const Transform* t) {
        return t && t->isRectTransform() ? static_cast<const RectTransform*>(t) : nullptr;
    }

    RectTransform() { isRect_ = true; }

protected:
    void OnTransformChanged() override;

private:
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    // Recomputes rect and local position from the anchored values; children follow.
    void Apply();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Rect rect_{-50.0f, -50.0f, 100.0f, 100.0f};
    Vector2 applied_{0.0f};          // the local x, y this class last wrote
    const Transform* lastParent_ = nullptr;
    bool applying_ = false;
    uint64_t rectVersion_ = 1;
    detail::UiSlots slots_;
};

} // namespace eng::ui
