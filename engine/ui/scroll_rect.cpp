/*
 * Moves a content rectangle under a viewport through drag events, a per-frame step for spring-back
 * and inertia, and direct normalised setters. These all work from two cached boxes in the
 * viewport's space, so UpdateBounds must run before CalculateOffset or any other read of the
 * boxes. While a drag places the content, LateUpdate derives a velocity from the movement; once
 * the drag ends, it spends that velocity. LateUpdate also reports changes, by comparing against
 * the previous snapshot.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

namespace {

// Resistance past the edge: approaches viewSize as the overstretch grows.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // Keeps the sign of the overstretch. In a 100-unit view, 100 units past the edge show as about
    // 35.5 (1 - 1/1.55) and 200 as about 52.4.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0.0f ? -1.0f : 1.0f);
}

// A critically damped spring towards target (the usual game-engine SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x); it stays between 0 and 1 for positive x, so a long frame cannot make
    // the spring diverge.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float originalTo = target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // The two sides agree when the step passed the target. Snapping there leaves the velocity at
    // 0, so the spring does not oscillate. The division needs a non-zero dt, which LateUpdate
    // checks.
    if ((originalTo - current > 0.0f) == (out > originalTo)) {
        out = originalTo;
        velocity = (out - originalTo) / dt;
    }
    return out;
}

} // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return RectTransform::Of(transform());
}

void ScrollRect::EnsureLayoutHasRebuilt() const {
    if (hasRebuiltLayout_) return;
    // Set before the update, so a nested call made while the canvases rebuild returns at once.
    hasRebuiltLayout_ = true;
    Canvas::ForceUpdateCanvases();
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = ViewRect();
    RectTransform* c = content.get();
    if (!view) return;
    const Rect vr = view->rect();
    viewBounds_ = {{vr.x, vr.y}, {vr.xMax(), vr.yMax()}};
    if (!c) {
        contentBounds_ = {};
        return;
    }
    // The content's corners in the viewport's space.
    const Matrix4 toView = view->worldToLocalMatrix() * c->localToWorldMatrix();
    Vector2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (const Vector3& p : c->GetLocalCorners()) {
        const Vector2 q(toView * Vector4(p, 1.0f));
        mn = glm::min(mn, q);
        mx = glm::max(mx, q);
    }
    // Content smaller than the view is treated as view-sized, placed by its pivot.
    Vector2 size = mx - mn, centre = (mn + mx) * 0.5f;
    const Vector2 excess = viewBounds_.size() - size;
    const Vector2 pivot = c->pivot();
    // The pivot decides which edge stays put. View 0..100, content 20..80, pivot 0: the centre
    // moves from 50 to 70 and the size becomes 100, giving 20..120, so the left edge is kept.
    for (int i = 0; i < 2; ++i)
        if (excess[i] > 0.0f) {
            centre[i] -= excess[i] * (pivot[i] - 0.5f);
            size[i] = viewBounds_.size()[i];
        }
    contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the correction that makes the content cover the view again after a move by delta, or
// zero on an axis that is covered or switched off. With view 0..100 and content 20..220, minOffset
// is -20, so x is -20. The 0.001 tolerance keeps rounding noise from counting as a gap.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = contentBounds_.min, mx = contentBounds_.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        const float maxOffset = viewBounds_.max.x - mx.x;
        const float minOffset = viewBounds_.min.x - mn.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOffset = viewBounds_.max.y - mx.y;
        const float minOffset = viewBounds_.min.y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vector2 cur = c->anchoredPosition();
    // A switched-off axis keeps its current value, so callers may pass a full position without
    // checking the flags.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

float ScrollRect::horizontalNormalizedPosition() const {
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = contentBounds_.size().x - viewBounds_.size().x;
    // Nothing is hidden, so the division below would be by about zero; the answer becomes one end
    // or the other.
    if (hidden <= 0.001f) return viewBounds_.min.x > contentBounds_.min.x ? 1.0f : 0.0f;
    return (viewBounds_.min.x - contentBounds_.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = contentBounds_.size().y - viewBounds_.size().y;
    if (hidden <= 0.001f) return viewBounds_.min.y > contentBounds_.min.y ? 1.0f : 0.0f;
    return (viewBounds_.min.y - contentBounds_.min.y) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

// Places the content's lower edge value * hidden before the view's. With 200 units hidden and
// value 0.25, that edge goes 50 units below the view's minimum. The value is not clamped, and a
// difference of 0.01 or less leaves position and velocity untouched.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    const float contentMin = viewBounds_.min[axis] - value * hidden;
    Vector2 pos = c->anchoredPosition();
    const float target = pos[axis] + contentMin - contentBounds_.min[axis];
    if (std::fabs(pos[axis] - target) > 0.01f) {
        pos[axis] = target;
        c->SetAnchoredPosition(pos);
        velocity_[axis] = 0.0f;
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = Vector2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = ViewRect();
    if (!isActiveAndEnabled() || !content || !view) return;
    UpdateBounds();
    pointerStartLocal_ = view->ScreenToLocal(e.position);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
    onBeginDrag.Invoke(e);
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* view = ViewRect();
    if (!dragging_ || !isActiveAndEnabled() || !content || !view) return;
    UpdateBounds();
    // Measured from the start of the drag, not from the last event, so the edge resistance applied
    // below does not build up from one event to the next.
    const Vector2 delta = view->ScreenToLocal(e.position) - pointerStartLocal_;
    Vector2 position = contentStartPosition_ + delta;
    // The cached bounds match the current position, so the offset is asked for relative to it.
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // Adding the offset has put the content exactly at the edge; the elastic type then gives part
    // of the stretch back. An offset of -100 in a 100-unit view leaves it about 35.5 past the
    // edge.
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
    onDrag.Invoke(e);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (!dragging_) return;
    dragging_ = false;
    onEndDrag.Invoke(e);
}

// Drops a running drag without raising onEndDrag; later drag and end events are ignored until a
// new OnBeginDrag.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = Vector2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2(0.0f));
    if (dt > 0.0f) {
        if (!dragging_ && (offset != Vector2(0.0f) || velocity_ != Vector2(0.0f))) {
            Vector2 position = c->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                // The spring takes precedence over inertia while this axis is past an edge, and
                // starts from the velocity the axis already has.
                if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                    float speed = velocity_[axis];
                    position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                    if (std::fabs(speed) < 1.0f) speed = 0.0f;
                    velocity_[axis] = speed;
                } else if (inertia) {
                    // Raising the rate to dt makes the decay independent of frame rate: at 0.135,
                    // a speed of 1000 falls to 135 after one second however many frames it took.
                    velocity_[axis] *= std::pow(decelerationRate, dt);
                    if (std::fabs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
                    position[axis] += velocity_[axis] * dt;
                } else {
                    velocity_[axis] = 0.0f;
                }
            }
            if (movementType == MovementType::Clamped) {
                // The offset from the start of the frame predates this step, so it is worked out
                // again for the new position.
                offset = CalculateOffset(position - c->anchoredPosition());
                position += offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia) {
            const Vector2 v = (c->anchoredPosition() - prevPosition_) / dt;
            // Smooths the drag speed over several frames: a 0.02 s frame blends in 20% of the new
            // value. Holding still feeds in zeros, so a pause before release weakens the throw.
            velocity_ = glm::mix(velocity_, v, std::min(1.0f, dt * 10.0f));
        }
    }
    if (!(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        c->anchoredPosition() != prevPosition_) {
        // The snapshot is taken before the event, so a listener that moves the content is noticed
        // on the next LateUpdate.
        UpdatePrevData();
        onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::UpdatePrevData() {
    if (RectTransform* c = content.get()) prevPosition_ = c->anchoredPosition();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
}

} // namespace eng::ui
