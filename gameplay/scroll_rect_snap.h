// ScrollRectSnap: makes a scroll view come to rest with one entry centred. A drag or a
// fling ends in a snap to the nearest entry; a fast fling that ends on the entry it
// started from moves one entry on, in the direction of the fling.
//
// Put it on the object that carries the eng::ui::ScrollRect; the entries are the active
// children of "Viewport"/"Content" under it, evenly spaced, counted once by the first
// ProcessTo. Entry i sits at the normalised position i / (n − 1) of the scrolling axis.
// Snapping and the nearest entry use the axis the view scrolls along (horizontal when it
// scrolls both ways).
#pragma once

#include <span>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/scroll_rect.h"

namespace Tessary::HyperCasual {

class ScrollRectSnap : public eng::Behaviour {
public:
    // Authored.
    float snapSpeed = 10.0f;               // per second: share of the remaining distance
    float inertiaCutoffMagnitude = 400.0f; // fling speed (local units/s) that moves one entry on
    bool snapInH = true;
    bool snapInV = true;

    // Measured by the first ProcessTo.
    std::vector<float> points;  // normalised position of each entry
    int screens = 1;            // number of entries
    float stepSize = 0.0f;      // normalised distance between two entries
    eng::Ref<eng::ui::ScrollRect> scroll;
    eng::Ref<eng::Transform> checkTrans; // "Viewport"/"Content"

    // Snap state.
    bool LerpH = false;
    float targetH = 0.0f;
    bool LerpV = false;
    float targetV = 0.0f;
    bool dragInit = true;     // the next drag event starts a drag
    int dragStartNearest = 0; // the entry nearest when the drag started
    bool _didRun = false;     // the entries have been measured

    // Raised with the target entry when a drag ends in a snap.
    eng::Event<void(int)> OnTargetChanged;

    // Snaps to entry id. The first call measures the entries over the next frames and then
    // snaps; later calls snap at once. id is clamped to the entries.
    void ProcessTo(int id);
    // Starts a snap to entry target (clamped; nothing without entries or while the view is
    // pulled past an end).
    void MoveTo(int target);

    // Index of the element nearest to f (the first of equals); 0 for an empty array.
    static int FindNearest(float f, std::span<const float> array);
    // The entry nearest to the current scroll position.
    int FindNearest() const;

    // Drag events (an EventTrigger on this object calls them, added by the preparation).
    void OnDragEvent();
    void OnDragEnd();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Prepare();
    static eng::Coroutine Measure(eng::Ref<ScrollRectSnap> self);
    // The axis entries lie along: 0 horizontal, 1 vertical.
    int Axis() const;
    float Position(int axis) const;
    // Starts the snap of each axis that scrolls and snaps, when its position is inside
    // 0..1: strictly after a drag (an over-scrolled view springs back by itself), ends
    // included for a snap asked for (else a view resting at an end could never move).
    bool StartSnap(int target, bool fromEnds);

    bool prepared_ = false;
    bool measuring_ = false;
    int pendingTarget_ = 0;
};

} // namespace Tessary::HyperCasual
