/*
 * Measures interface nodes and writes their sizes and positions in two walks over the tree,
 * started by LayoutTree. Components register themselves in their RectTransform's slots when
 * attached, and the walks find them there. FitPass lets fitters size nodes from the leaves up,
 * then ArrangePass lets groups place children from the root down. Both rest on PreferredSizeOf,
 * which recurses through nested groups, and groups write results through Place. FitInParent stands
 * apart: it rescales its panel from its own enable and update callbacks.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/detail/ui_system.h"
#include "engine/ui/graphic.h"

namespace eng::ui {

namespace {

// A disabled element counts as absent, so its size hints and its ignoreLayout flag both stop
// applying.
const LayoutElement* ElementOf(const RectTransform* rt) {
    const LayoutElement* e = rt->uiSlots().element.get();
    return e && e->enabled() ? e : nullptr;
}

const LayoutGroup* GroupOf(const RectTransform* rt) {
    const LayoutGroup* g = rt->uiSlots().layout.get();
    return g && g->enabled() ? g : nullptr;
}

} // namespace

// The layout code looks for elements in the slot, not in the component list, so an element with no
// slot owner has no effect on layout.
void LayoutElement::OnAttached() {
    if (RectTransform* rt = detail::SlotOwner(this, "LayoutElement")) rt->uiSlots().element = this;
}

// ------------------------------------------------------------------------- LayoutGroup

void LayoutGroup::OnAttached() {
    if (RectTransform* rt = detail::SlotOwner(this, "LayoutGroup")) rt->uiSlots().layout = this;
}

// Callers use RectTransform::Of(child) without a null check after this returns true, so the test
// for a plain Transform has to stay here. Measuring, counting and placing must all filter with it,
// or the totals would not match the children placed.
bool LayoutGroup::Participates(const Transform* child) {
    if (!child->gameObject()->activeSelf()) return false;
    const RectTransform* rt = RectTransform::Of(child);
    if (!rt) return false;
    const LayoutElement* e = ElementOf(rt);
    return !(e && e->ignoreLayout);
}

float LayoutGroup::AlignmentFraction(Axis axis) const {
    const int a = static_cast<int>(childAlignment);
    return axis == Axis::Horizontal ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Anchors both corners to the parent's top-left and keeps the child's pivot, so the position must
// be moved from the corner to the pivot. y is negated because local y points up. With pivot (0.5,
// 0.5), x 10, yFromTop 20 and size 100 by 40, the anchored position is (60, -40).
void LayoutGroup::Place(RectTransform* child, float x, float yFromTop, float width, float height) {
    const Vector2 pivot = child->pivot();
    child->SetLayout({0.0f, 1.0f}, {0.0f, 1.0f}, pivot,
                     {x + width * pivot.x, -yFromTop - height * (1.0f - pivot.y)}, {width, height});
}

// The first source that has an answer wins. The element's ignoreLayout is not looked at here, so a
// fitter on an ignored object still gets its hints.
float PreferredSizeOf(const RectTransform* child, Axis axis) {
    const int i = static_cast<int>(axis);
    if (const LayoutElement* e = ElementOf(child)) {
        const float p = axis == Axis::Horizontal ? e->preferredWidth : e->preferredHeight;
        const float m = axis == Axis::Horizontal ? e->minWidth : e->minHeight;
        // The minimum is a floor under the preferred size: preferred 80 with minimum 100 gives
        // 100. An unset minimum is negative and cannot win.
        if (p >= 0.0f) return std::max(p, m);
        // A minimum without a preferred size is the final answer; the group or graphic on the
        // object is not asked.
        if (m >= 0.0f) return m;
    }
    if (const LayoutGroup* g = GroupOf(child)) return g->PreferredSize(axis);
    if (const Graphic* gr = child->uiSlots().graphic.get(); gr && gr->enabled()) return gr->preferredSize()[i];
    return child->size()[i];
}

// ------------------------------------------------------ HorizontalOrVerticalLayoutGroup

float HorizontalOrVerticalLayoutGroup::PreferredSize(Axis axis) const {
    const bool along = (axis == Axis::Vertical) == vertical_;
    const bool control = axis == Axis::Horizontal ? childControlWidth : childControlHeight;
    const int i = static_cast<int>(axis);
    float total = 0.0f;
    int n = 0;
    for (const Transform* c : transform()->children()) {
        if (!Participates(c)) continue;
        const RectTransform* rt = RectTransform::Of(c);
        // A child whose size is not controlled counts with its current size, which is why fitters
        // below must have run first.
        const float s = control ? PreferredSizeOf(rt, axis) : rt->size()[i];
        total = along ? total + s : std::max(total, s);
        ++n;
    }
    if (along && n > 1) total += spacing * static_cast<float>(n - 1);
    return total + (axis == Axis::Horizontal ? padding.horizontal() : padding.vertical());
}

// Works in main and cross axes so that rows and columns share one path. A first loop totals the
// children, which fixes the spare room and the starting point; a second loop places them one slot
// after another.
void HorizontalOrVerticalLayoutGroup::Arrange() {
    RectTransform* self = rect();
    if (!self) return;
    const Axis main = vertical_ ? Axis::Vertical : Axis::Horizontal;
    const Axis cross = vertical_ ? Axis::Horizontal : Axis::Vertical;
    const int mi = static_cast<int>(main), ci = static_cast<int>(cross);
    const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    const bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    const bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    const Vector2 avail(self->size().x - padding.horizontal(), self->size().y - padding.vertical());

    int n = 0;
    float sum = 0.0f;
    for (const Transform* c : transform()->children()) {
        if (!Participates(c)) continue;
        const RectTransform* rt = RectTransform::Of(c);
        sum += controlMain ? PreferredSizeOf(rt, main) : rt->size()[mi];
        ++n;
    }
    // Also keeps the division by n below from seeing zero.
    if (n == 0) return;
    const float gaps = spacing * static_cast<float>(n - 1);
    // Spare room is split evenly and never goes negative, so children that overflow are not
    // shrunk. With 320 available, two children of 100 and spacing 20, each slot gains 50.
    const float extra = expandMain ? std::max(0.0f, avail[mi] - sum - gaps) / static_cast<float>(n) : 0.0f;
    const float used = sum + extra * static_cast<float>(n) + gaps;
    const float alignMain = AlignmentFraction(main), alignCross = AlignmentFraction(cross);
    // Unless expansion has used it up, leftover room is shifted by the alignment: 100 left over at
    // 0.5 starts the row 50 further in. When children overflow the difference is negative, so
    // centred content sticks out equally at both ends.
    const float startMain = (main == Axis::Horizontal ? padding.left : padding.top) + (avail[mi] - used) * alignMain;
    const float startCross = cross == Axis::Horizontal ? padding.left : padding.top;

    float cursor = startMain;
    const auto& kids = transform()->children();
    for (size_t k = 0; k < kids.size(); ++k) {
        // Reversal changes the visiting order alone, so the last child takes the first slot and
        // the totals above still hold.
        Transform* c = kids[reverseArrangement ? kids.size() - 1 - k : k];
        if (!Participates(c)) continue;
        RectTransform* rt = RectTransform::Of(c);
        // Must be measured the same way as in the first loop, otherwise the slots would not add up
        // to the total used for alignment.
        const float own = controlMain ? PreferredSizeOf(rt, main) : rt->size()[mi];
        const float slot = own + extra;
        // A controlled child grows to fill its slot. An uncontrolled one keeps its size and is
        // aligned inside the slot instead.
        const float sizeMain = controlMain ? slot : own;
        float sizeCross = controlCross ? PreferredSizeOf(rt, cross) : rt->size()[ci];
        // Expanding across the group needs control as well; without it the child keeps its own
        // cross size.
        if (controlCross && expandCross) sizeCross = avail[ci];
        const float posMain = cursor + (slot - sizeMain) * alignMain;
        const float posCross = startCross + (avail[ci] - sizeCross) * alignCross;
        if (vertical_)
            Place(rt, posCross, posMain, sizeCross, sizeMain);
        else
            Place(rt, posMain, posCross, sizeMain, sizeCross);
        cursor += slot + spacing;
    }
}

// --------------------------------------------------------------------- GridLayoutGroup

int GridLayoutGroup::ChildCount() const {
    int n = 0;
    for (const Transform* c : transform()->children()) n += Participates(c) ? 1 : 0;
    return n;
}

// Works out a candidate count for each axis, then lets startAxis pick the one that leads. The
// other is derived by rounding up, so every child has a cell: 5 children in 3 columns need 2 rows.
void GridLayoutGroup::CellCounts(int& columns, int& rows) const {
    const int n = ChildCount();
    const int count = std::max(1, constraintCount);
    const RectTransform* self = rect();
    const Vector2 size = self ? self->size() : Vector2(0.0f);
    int cx = 1, cy = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cx = count;
        cy = (n + cx - 1) / cx;
    } else if (constraint == Constraint::FixedRowCount) {
        cy = count;
        cx = (n + cy - 1) / cy;
    } else {
        // k cells need k - 1 gaps, so one extra spacing is added before dividing by cell plus
        // spacing. A width of 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small
        // 0.001 keeps an exact fit from rounding down to 2.
        const float fx = (size.x - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x);
        const float fy = (size.y - padding.vertical() + spacing.y + 0.001f) / (cellSize.y + spacing.y);
        // A cell pitch that is zero or negative falls back to one column, and a group narrower
        // than one cell still gets one.
        cx = std::max(1, static_cast<int>(std::floor(cellSize.x + spacing.x > 0.0f ? fx : 1.0f)));
        cy = std::max(1, static_cast<int>(std::floor(cellSize.y + spacing.y > 0.0f ? fy : 1.0f)));
    }
    // Has to come before the clamps below, since std::clamp needs its upper bound to be at least
    // its lower one.
    if (n == 0) {
        columns = 0;
        rows = 0;
        return;
    }
    if (startAxis == StartAxis::Horizontal) {
        columns = std::clamp(cx, 1, n);
        rows = (n + columns - 1) / columns;
    } else {
        rows = std::clamp(cy, 1, n);
        columns = (n + rows - 1) / rows;
    }
}

// For a flexible grid the answer depends on the group's current size, because CellCounts wraps the
// children to it.
float GridLayoutGroup::PreferredSize(Axis axis) const {
    int columns = 0, rows = 0;
    CellCounts(columns, rows);
    // A fixed count asks for its room even before it has that many children.
    if (constraint == Constraint::FixedColumnCount) columns = std::max(1, constraintCount);
    if (constraint == Constraint::FixedRowCount) rows = std::max(1, constraintCount);
    if (axis == Axis::Horizontal)
        return padding.horizontal() + cellSize.x * static_cast<float>(columns) +
               spacing.x * static_cast<float>(std::max(0, columns - 1));
    return padding.vertical() + cellSize.y * static_cast<float>(rows) +
           spacing.y * static_cast<float>(std::max(0, rows - 1));
}

void GridLayoutGroup::Arrange() {
    RectTransform* self = rect();
    if (!self) return;
    int columns = 0, rows = 0;
    CellCounts(columns, rows);
    if (columns == 0 || rows == 0) return;
    // The whole block of cells is aligned as one; a partly filled last line is not aligned
    // separately.
    const Vector2 required(columns * cellSize.x + (columns - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y);
    const Vector2 avail(self->size().x - padding.horizontal(), self->size().y - padding.vertical());
    const Vector2 start(padding.left + (avail.x - required.x) * AlignmentFraction(Axis::Horizontal),
                        padding.top + (avail.y - required.y) * AlignmentFraction(Axis::Vertical));
    // The corner's value splits into a right half (odd) and a lower half (2 and up). LowerLeft is
    // 2, so it flips y and leaves x alone.
    const bool flipX = static_cast<int>(startCorner) % 2 == 1;
    const bool flipY = static_cast<int>(startCorner) / 2 == 1;
    int i = 0;
    for (Transform* c : transform()->children()) {
        if (!Participates(c)) continue;
        int x = 0, y = 0;
        if (startAxis == StartAxis::Horizontal) {
            x = i % columns;
            y = i / columns;
        } else {
            x = i / rows;
            y = i % rows;
        }
        // Mirrors within the occupied cells: from the upper right with 3 columns, child 0 lands in
        // column 2 and child 1 in column 1.
        if (flipX) x = columns - 1 - x;
        if (flipY) y = rows - 1 - y;
        // Every placed child gets exactly the cell size; its own size hints are not consulted.
        Place(RectTransform::Of(c), start.x + (cellSize.x + spacing.x) * x, start.y + (cellSize.y + spacing.y) * y,
              cellSize.x, cellSize.y);
        // Counts participating children only, so skipped ones leave no empty cell.
        ++i;
    }
}

// ------------------------------------------------------------------- ContentSizeFitter

void ContentSizeFitter::OnAttached() {
    if (RectTransform* rt = detail::SlotOwner(this, "ContentSizeFitter")) rt->uiSlots().fitter = this;
}

// Measures its own object with PreferredSizeOf, so a LayoutElement here overrides the content.
// With no element, group or graphic enabled, the measure is the current size and nothing changes.
void ContentSizeFitter::Fit() {
    RectTransform* rt = RectTransform::Of(transform());
    if (!rt) return;
    // Width first: a wrapped text's or a flexible grid's height depends on it.
    if (horizontalFit != FitMode::Unconstrained)
        rt->SetSizeWithCurrentAnchors(Axis::Horizontal, PreferredSizeOf(rt, Axis::Horizontal));
    if (verticalFit != FitMode::Unconstrained)
        rt->SetSizeWithCurrentAnchors(Axis::Vertical, PreferredSizeOf(rt, Axis::Vertical));
}

// ------------------------------------------------------------------------- FitInParent

float FitInParent::FitScale() const {
    const RectTransform* rt = RectTransform::Of(transform());
    const RectTransform* parent = rt && transform()->parent() ? RectTransform::Of(transform()->parent()) : nullptr;
    if (!rt || !parent) return 1.0f;
    const Rect own = rt->rect();   // about the pivot
    const Rect room = parent->rect();
    const Vector2 pivot(transform()->localPosition());
    float fit = 1.0f;
    // Each side: the pivot's distance to the parent's edge (less the margin) over the
    // panel's reach from its pivot on that side.
    auto limit = [&fit](float space, float reach) {
        // A side with almost no reach, such as the one the pivot lies on, sets no limit and would
        // otherwise divide by zero. A pivot beyond the edge counts as zero space.
        if (reach > 1e-3f) fit = std::min(fit, std::max(space, 0.0f) / reach);
    };
    limit(pivot.x - (room.x + margin.left), -own.x);
    limit(room.x + room.width - margin.right - pivot.x, own.x + own.width);
    limit(pivot.y - (room.y + margin.bottom), -own.y);
    limit(room.y + room.height - margin.top - pivot.y, own.y + own.height);
    // The floor keeps the panel from collapsing to nothing, even where that means it no longer
    // fits.
    return std::max(fit, 0.05f);
}

// Overwrites the local scale on each call, so a scale set elsewhere does not last. An
// animationScale above 1 can take the panel past the fitted size.
void FitInParent::Apply() {
    const float s = FitScale() * animationScale;
    transform()->SetLocalScale(Vector3(s, s, 1.0f));
}

namespace detail {

namespace {

// Children go first because a parent's fitter measures them. An inactive node cuts off its whole
// subtree.
void FitPass(Transform* t) {
    if (!t->gameObject()->activeSelf()) return;
    for (Transform* c : t->children()) FitPass(c);
    if (RectTransform* rt = RectTransform::Of(t))
        if (ContentSizeFitter* f = rt->uiSlots().fitter.get(); f && f->enabled()) f->Fit();
}

// A group goes before its descendants because placing a child can resize it, and a nested group
// then divides up that new size.
void ArrangePass(Transform* t) {
    if (!t->gameObject()->activeSelf()) return;
    if (RectTransform* rt = RectTransform::Of(t))
        if (LayoutGroup* g = rt->uiSlots().layout.get(); g && g->enabled()) g->Arrange();
    for (Transform* c : t->children()) ArrangePass(c);
}

} // namespace

// Fitters run first so the groups place children at their fitted sizes. The fit is not repeated
// afterwards: a fitter whose content depends on a size set while arranging picks it up on the next
// call.
void LayoutTree(RectTransform* root) {
    FitPass(root);
    ArrangePass(root);
}

} // namespace detail

} // namespace eng::ui
