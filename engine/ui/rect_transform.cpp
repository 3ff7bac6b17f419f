/*
 * Keeps two descriptions of a rectangle in step: the anchored values and the resulting local
 * rectangle and position. Setters store new anchored values and call Apply, which derives the rest
 * and carries a changed rectangle down to the children. OnTransformChanged works the other way,
 * recovering the anchored position when the local position was set from outside. applied_ and
 * applying_ let it tell such moves from the class's own writes.
 */
#include "engine/ui/rect_transform.h"

#include <limits>

namespace eng::ui {

Rect RectTransform::ParentRect() const {
    if (const RectTransform* p = Of(parent())) return p->rect_;
    return {};
}

// The result is in the parent's local space, whose origin is the parent's pivot. For a parent 200
// wide with x at -100, anchors 0 and 1 and pivot 0.25, it is -100 + 50 = -50.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    Vector2 blend = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return Vector2(pr.x, pr.y) + Vector2(pr.width, pr.height) * blend;
}

void RectTransform::Apply() {
    const Rect pr = ParentRect();
    const Vector2 span = Vector2(pr.width, pr.height) * (anchorMax_ - anchorMin_);
    // sizeDelta is added to the anchored span: anchors 0 to 1 in a parent 200 wide with a delta of
    // -20 give 180.
    const Vector2 size = span + sizeDelta_;
    const Rect r{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    const Vector2 pos = AnchorReference(pr) + anchoredPosition_;
    // Compared before rect_ is overwritten. Children depend on this rectangle and not on its
    // position, so a plain move does not need to visit them.
    const bool rectChanged = !(r == rect_);
    // Must be stored before the loop below, since each child reads it through ParentRect.
    rect_ = r;
    ++rectVersion_;
    applied_ = pos;
    if (localPosition_.x != pos.x || localPosition_.y != pos.y) {
        // While this is set OnTransformChanged returns at once, so a notification raised by this
        // write cannot start another Apply.
        applying_ = true;
        localPosition_.x = pos.x;
        localPosition_.y = pos.y;
        MarkDirty();
        applying_ = false;
    }
    if (rectChanged)
        for (Transform* c : children_)
            if (RectTransform* rc = Of(c)) rc->Apply();
}

// Changes of scale or rotation alone leave x and y equal to applied_ and fall through without
// effect.
void RectTransform::OnTransformChanged() {
    if (applying_) return;
    if (parent_ != lastParent_) {
        lastParent_ = parent_;
        // Reparented keeping local values: the anchored values stay and the rectangle
        // follows the new parent. Reparented keeping the world pose: the new local
        // position defines anchoredPosition.
        if (localPosition_.x != applied_.x || localPosition_.y != applied_.y)
            anchoredPosition_ = Vector2(localPosition_) - AnchorReference(ParentRect());
        // Needed even when the position was kept, because stretched anchors take their size from
        // the new parent.
        Apply();
        return;
    }
    if (localPosition_.x != applied_.x || localPosition_.y != applied_.y) {
        // Solves Apply's position formula backwards: with the reference at -50, a local x of 30
        // becomes an anchored x of 80. The size does not depend on position, so no Apply is
        // needed.
        anchoredPosition_ = Vector2(localPosition_) - AnchorReference(ParentRect());
        applied_ = Vector2(localPosition_);
        ++rectVersion_;
    }
}

// Like the other setters, returns early on an equal value, which spares a relayout and leaves
// rectVersion_ alone.
void RectTransform::SetAnchorMin(Vector2 v) {
    if (v == anchorMin_) return;
    anchorMin_ = v;
    Apply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    Apply();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    Apply();
}

void RectTransform::SetPivot(Vector2 v) {
    if (v == pivot_) return;
    pivot_ = v;
    Apply();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    Apply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    Apply();
}

// Moving the lower-left edge changes the size, and the pivot has to follow so that offsetMax stays
// put. With pivot 0.5, size delta 100 and position 0, raising the edge by 10 gives delta 90 and
// position 5; the far edge remains at 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 offset = v - offsetMin();
    if (offset == Vector2(0.0f)) return;
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vector2(1.0f) - pivot_);
    Apply();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - offsetMax();
    if (offset == Vector2(0.0f)) return;
    sizeDelta_ += offset;
    // Shifting by the pivot's share cancels the growth on the lower-left side, so offsetMin is
    // unchanged.
    anchoredPosition_ += offset * pivot_;
    Apply();
}

void RectTransform::SetLayout(Vector2 aMin, Vector2 aMax, Vector2 piv, Vector2 pos, Vector2 sd) {
    // Layout groups call this on every pass, so a settled layout stops here instead of reapplying
    // the subtree.
    if (aMin == anchorMin_ && aMax == anchorMax_ && piv == pivot_ && pos == anchoredPosition_ && sd == sizeDelta_)
        return;
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    pivot_ = piv;
    anchoredPosition_ = pos;
    sizeDelta_ = sd;
    Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const Rect pr = ParentRect();
    const float parentSize = i == 0 ? pr.width : pr.height;
    Vector2 sd = sizeDelta_;
    // The inverse of the size formula in Apply: 150 wanted in a parent 200 wide with anchors 0 to
    // 1 stores -50. A later change of the parent's size still stretches the result.
    sd[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float a = end ? 1.0f : 0.0f;
    Vector2 aMin = anchorMin_, aMax = anchorMax_, sd = sizeDelta_, pos = anchoredPosition_;
    aMin[axis] = a;
    aMax[axis] = a;
    sd[axis] = size;
    // Measures from the edge to the pivot, negative for the top and right edges. Top with inset
    // 10, size 40 and pivot 0.5 gives -30. The other axis is left as it was.
    pos[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    SetLayout(aMin, aMax, pivot_, pos, sd);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect_;
    return {Vector3(r.x, r.y, 0.0f), Vector3(r.x, r.yMax(), 0.0f), Vector3(r.xMax(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.y, 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> c = GetLocalCorners();
    const Matrix4& m = localToWorldMatrix();
    for (Vector3& p : c) p = Vector3(m * Vector4(p, 1.0f));
    return c;
}

Rect RectTransform::worldRect() const {
    const std::array<Vector3, 4> c = GetWorldCorners();
    // All four corners are compared because rotation or a negative scale can make any of them the
    // extreme one.
    Vector2 mn(c[0]), mx(c[0]);
    for (const Vector3& p : c) {
        mn = glm::min(mn, Vector2(p));
        mx = glm::max(mx, Vector2(p));
    }
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

Vector2 RectTransform::ScreenToLocal(Vector2 p) const {
    // The interface plane is z = 0 in world space; invert the 2D part of the transform.
    const Matrix4& m = localToWorldMatrix();
    const Vector2 ax(m[0]), ay(m[1]), t(m[3]);
    const float det = ax.x * ay.y - ay.x * ax.y;
    // A transform flattened to zero scale has no inverse, so both components come back infinite
    // instead of dividing by zero.
    if (std::fabs(det) < 1e-12f) return Vector2(std::numeric_limits<float>::infinity());
    const Vector2 d = p - t;
    // Solves d = ax * x + ay * y by Cramer's rule. With scale 2 and origin (100, 50), the point
    // (120, 60) gives d = (20, 10), det = 4 and local (10, 5).
    return {(d.x * ay.y - ay.x * d.y) / det, (ax.x * d.y - d.x * ax.y) / det};
}

} // namespace eng::ui
