// Automatic layout: rows, columns and grids of children, content sized to its children,
// per-child size hints, panels kept inside their parent. Layout runs in Canvas::ForceUpdateCanvases (after input and
// before rendering each frame): first size fitters (children before parents), then the
// groups place their children (parents before children). Placed children are anchored
// to the group's top-left corner.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace eng::ui {

struct RectOffset {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Size hints for the group that places this object; negative values are unset.
class LayoutElement : public Behaviour {
public:
    bool ignoreLayout = false; // the groups leave it alone and do not count it
    float minWidth = -1.0f, minHeight = -1.0f;
    float preferredWidth = -1.0f, preferredHeight = -1.0f;

protected:
    void OnAttached() override;
};

// Base of the groups: padding and where the children sit when there is room left.
class LayoutGroup : public Behaviour {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The size the group wants along an axis, local units (padding included).
    virtual float PreferredSize(Axis axis) const = 0;
    // Places the children in the group's current rectangle.
    virtual void Arrange() = 0;

protected:
    void OnAttached() override;
    RectTransform* rect() const { return RectTransform::Of(transform()); }
    // Whether a child takes part: active and not ignoring layout.
    static bool Participates(const Transform* child);
    // Fraction of the free space before the children along an axis (x: from the left,
    // y: from the top).
    float AlignmentFraction(Axis axis) const;
    // Puts a child at x, y from the group's top-left corner with the given size.
    static void Place(RectTransform* child, float x, float yFromTop, float width, float height);
};

// The size a child asks for along an axis: its LayoutElement, its own group, its
// graphic's preferred size, else its current size.
float PreferredSizeOf(const RectTransform* child, Axis axis);

// A row (horizontal) or a column (vertical) of children separated by spacing.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    // Control: the group sets the children's sizes to their preferred sizes.
    bool childControlWidth = false;
    bool childControlHeight = false;
    // Expand: spare room is shared among the children's slots (and sizes, when controlled);
    // along the cross axis a controlled child fills the group.
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    bool reverseArrangement = false;

    float PreferredSize(Axis axis) const override;
    void Arrange() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Children in equal cells, filled row by row (or column by column) from a corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class StartAxis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2; // columns or rows for the fixed constraints (at least 1)

    float PreferredSize(Axis axis) const override;
    void Arrange() override;
    // Columns and rows the current children occupy at the current size.
    void CellCounts(int& columns, int& rows) const;

private:
    int ChildCount() const;
};

// Sizes its own rectangle to its content: the layout group on the same object, else
// its graphic (a text's preferred size). MinSize uses the same measure here.
class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the fit now (the layout pass calls it).
    void Fit();

protected:
    void OnAttached() override;
};

// Keeps a panel inside its parent: scales it down about its pivot, never up, so that it
// stays within the parent's rectangle less the margin (a tall portrait panel on a wide,
// low window). The size stays as authored, so its contents keep their layout. Anything
// else that animates the scale (a pop-in) sets `animationScale`, which is multiplied in.
class FitInParent : public Behaviour {
public:
    RectOffset margin;            // parent units kept free on each side
    float animationScale = 1.0f;

    // The fitting factor in (0, 1] at the current sizes.
    float FitScale() const;
    // Sets the scale now (also on enable and every LateUpdate).
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

namespace detail {
// Runs the layout pass over an interface tree (fitters, then groups).
void LayoutTree(RectTransform* root);
} // namespace detail

} // namespace eng::ui
