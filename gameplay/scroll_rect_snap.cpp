#include "gameplay/scroll_rect_snap.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace Tessary::HyperCasual {

namespace {

// A snap ends, on its target, once it is this close (normalised units): the eased
// approach alone would take hundreds of frames to reach the engine's float tolerance.
constexpr float kSnapEpsilon = 1e-5f;

// Where the measuring puts the view so the first snap starts inside the 0..1 window.
constexpr float kStartNudge = 0.0001f;

} // namespace

int ScrollRectSnap::FindNearest(float f, std::span<const float> array) {
    int best = 0;
    float bestDistance = INFINITY;
    for (size_t i = 0; i < array.size(); ++i) {
        const float d = std::fabs(f - array[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int ScrollRectSnap::Axis() const {
    const eng::ui::ScrollRect* s = scroll.get();
    return s && !s->horizontal && s->vertical ? 1 : 0;
}

float ScrollRectSnap::Position(int axis) const {
    const eng::ui::ScrollRect* s = scroll.get();
    if (!s) return 0.0f;
    return axis == 0 ? s->horizontalNormalizedPosition() : s->verticalNormalizedPosition();
}

int ScrollRectSnap::FindNearest() const {
    if (!scroll) return 0;
    return FindNearest(Position(Axis()), points);
}

void ScrollRectSnap::Start() { Prepare(); }

void ScrollRectSnap::OnDisable() { measuring_ = false; } // the routine stops with its host

void ScrollRectSnap::Prepare() {
    if (prepared_) return;
    prepared_ = true;
    scroll = GetComponent<eng::ui::ScrollRect>();
    if (scroll) scroll->inertia = true;
    checkTrans = transform()->Find("Viewport/Content");
    auto* trigger = gameObject()->AddComponent<eng::ui::EventTrigger>();
    eng::Ref<ScrollRectSnap> self(this);
    trigger->AddListener(eng::ui::EventTriggerType::Drag, [self](eng::ui::PointerEventData&) {
        if (self) self->OnDragEvent();
    });
    trigger->AddListener(eng::ui::EventTriggerType::EndDrag, [self](eng::ui::PointerEventData&) {
        if (self) self->OnDragEnd();
    });
}

void ScrollRectSnap::ProcessTo(int id) {
    Prepare();
    if (_didRun) {
        MoveTo(id);
        return;
    }
    // A call while the entries are being measured only changes where the first snap goes.
    pendingTarget_ = id;
    if (measuring_) return;
    if (!isActiveAndEnabled()) {
        eng::Debug::LogWarning("ScrollRectSnap:: ProcessTo on an inactive list; measured when next asked");
        return;
    }
    measuring_ = true;
    StartCoroutine(Measure(eng::Ref<ScrollRectSnap>(this)));
}

eng::Coroutine ScrollRectSnap::Measure(eng::Ref<ScrollRectSnap> self) {
    if (!self || !self->scroll) {
        if (self) self->measuring_ = false;
        co_return;
    }
    int n = 0;
    if (eng::Transform* content = self->checkTrans.get())
        for (eng::Transform* child : content->children())
            if (child->gameObject()->activeInHierarchy()) ++n;
    self->points.clear();
    if (n <= 1) {
        self->stepSize = 0.0f;
        self->points.push_back(0.0f);
    } else {
        self->stepSize = 1.0f / static_cast<float>(n - 1);
        for (int i = 0; i < n; ++i) self->points.push_back(static_cast<float>(i) * self->stepSize);
    }
    self->screens = std::max(1, n);

    self->scroll->StopMovement();
    co_await eng::WaitForEndOfFrame{};
    if (!self || !self->scroll) co_return;
    // Inside the 0..1 window, so that the first snap runs (MoveTo only snaps from there).
    eng::ui::Canvas::ForceUpdateCanvases();
    if (self->Axis() == 0)
        self->scroll->SetHorizontalNormalizedPosition(kStartNudge);
    else
        self->scroll->SetVerticalNormalizedPosition(kStartNudge);
    eng::ui::Canvas::ForceUpdateCanvases();
    co_await eng::WaitForEndOfFrame{};
    if (!self || !self->scroll) co_return;
    eng::ui::Canvas::ForceUpdateCanvases();

    self->_didRun = true;
    self->measuring_ = false;
    self->MoveTo(self->pendingTarget_);
}

bool ScrollRectSnap::StartSnap(int target, bool fromEnds) {
    eng::ui::ScrollRect* s = scroll.get();
    if (!s || points.empty()) return false;
    const float p = points[static_cast<size_t>(std::clamp(target, 0, static_cast<int>(points.size()) - 1))];
    auto inside = [fromEnds](float x) { return fromEnds ? x >= 0.0f && x <= 1.0f : x > 0.0f && x < 1.0f; };
    bool started = false;
    const float h = s->horizontalNormalizedPosition();
    if (s->horizontal && snapInH && inside(h)) {
        LerpH = true;
        targetH = p;
        started = true;
    }
    const float v = s->verticalNormalizedPosition();
    if (s->vertical && snapInV && inside(v)) {
        LerpV = true;
        targetV = p;
        started = true;
    }
    return started;
}

void ScrollRectSnap::MoveTo(int target) {
    if (!scroll || points.empty()) return;
    dragStartNearest = FindNearest();
    StartSnap(target, true);
    dragInit = true;
}

void ScrollRectSnap::OnDragEvent() {
    if (dragInit) {
        dragStartNearest = FindNearest();
        dragInit = false;
    }
    LerpH = false;
    LerpV = false;
}

void ScrollRectSnap::OnDragEnd() {
    if (!scroll || points.empty()) return;
    int a = FindNearest();
    const eng::Vector2 velocity = scroll->velocity();
    if (a == dragStartNearest && glm::dot(velocity, velocity) > inertiaCutoffMagnitude * inertiaCutoffMagnitude) {
        // The content moving towards negative coordinates shows later entries (a rising
        // normalised position) on either axis.
        const float along = velocity[Axis()];
        if (along < 0.0f)
            a = dragStartNearest + 1;
        else if (along > 0.0f)
            a = dragStartNearest - 1;
        a = std::clamp(a, 0, static_cast<int>(points.size()) - 1);
    }
    const bool started = StartSnap(a, false);
    dragInit = true;
    if (started) OnTargetChanged.Invoke(a);
}

void ScrollRectSnap::Update() {
    eng::ui::ScrollRect* s = scroll.get();
    if (!s || (!LerpH && !LerpV)) return;
    const float share = std::clamp(snapSpeed * eng::Time::deltaTime(), 0.0f, 1.0f);
    // One axis: ease towards the target; end exactly on it once close, or once the view
    // ignores the step (it skips moves below a hundredth of a unit, so an eased approach
    // would stall short of the target and run for ever).
    auto step = [s, share](int axis, float target, bool& running) {
        auto get = [s, axis] { return axis == 0 ? s->horizontalNormalizedPosition() : s->verticalNormalizedPosition(); };
        auto set = [s, axis](float v) {
            if (axis == 0)
                s->SetHorizontalNormalizedPosition(v);
            else
                s->SetVerticalNormalizedPosition(v);
        };
        const float before = get();
        const float next = before + (target - before) * share;
        if (eng::Mathf::Approximately(next, target) || std::fabs(next - target) < kSnapEpsilon) {
            set(target);
            running = false;
            return;
        }
        set(next);
        if (get() == before) {
            set(target);
            running = false;
        }
    };
    if (LerpH) step(0, targetH, LerpH);
    if (LerpV) step(1, targetV, LerpV);
}

} // namespace Tessary::HyperCasual
