/*
 * Moves a director along its timeline and calls back into game code for tracks, signals and
 * events. LateUpdate picks the clock and hands its delta to Advance, which blocks re-entry and
 * passes it to Step; Step sets the new time, evaluates the tracks and fires the signals crossed. A
 * control call that takes effect raises serial_, and a running pass compares its own copy after
 * each callback, so it ends as soon as a callback has taken control. State is written before an
 * event is raised, so listeners see the new state.
 */
#include "engine/anim/timeline.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace eng {

namespace {
// Whole loops replayed in one frame at most (a frame longer than the timeline many times over).
constexpr long long kMaxLoopsPerStep = 16;
} // namespace

void Timeline::AddTrack(std::string name, std::function<void(double)> evaluate) {
    tracks_.push_back(TimelineTrack{std::move(name), std::move(evaluate)});
}

void Timeline::AddSignal(double time, std::function<void()> callback, std::string name) {
    // upper_bound lands behind equal times: adding 2.0 to 1.0, 2.0, 3.0 puts it after the existing
    // 2.0. FireSignals needs this order to break off early.
    auto at = std::upper_bound(signals_.begin(), signals_.end(), time,
                               [](double t, const TimelineSignal& s) { return t < s.time; });
    signals_.insert(at, TimelineSignal{time, std::move(callback), std::move(name)});
}

void TimelineDirector::SetTimeline(Timeline timeline) {
    SetTimeline(std::make_shared<const Timeline>(std::move(timeline)));
}

void TimelineDirector::SetTimeline(std::shared_ptr<const Timeline> timeline) {
    if (state_ != DirectorState::Stopped)
        Stop();
    ++serial_;
    timeline_ = std::move(timeline);
    time_ = 0.0;
    fresh_ = true;
}

double TimelineDirector::duration() const {
    return timeline_ ? timeline_->duration : 0.0;
}

void TimelineDirector::Play(std::shared_ptr<const Timeline> timeline) {
    SetTimeline(std::move(timeline));
    Play();
}

void TimelineDirector::Play() {
    if (!timeline_) {
        Debug::LogWarning(fmt::format("TimelineDirector '{}': Play without a timeline",
                                      gameObject() ? gameObject()->name() : "?"));
        return;
    }
    if (state_ == DirectorState::Playing)
        return;
    ++serial_;
    state_ = DirectorState::Playing;
    played.Invoke(*this);
}

// Even when already stopped this resets the time, so a position chosen earlier with SetTime is
// lost. The event comes last, so a listener may call Play from it.
void TimelineDirector::Stop() {
    const bool wasStopped = state_ == DirectorState::Stopped;
    ++serial_;
    state_ = DirectorState::Stopped;
    time_ = 0.0;
    fresh_ = true;
    if (!wasStopped)
        stopped.Invoke(*this);
}

void TimelineDirector::Pause() {
    if (state_ != DirectorState::Playing)
        return;
    ++serial_;
    state_ = DirectorState::Paused;
    paused.Invoke(*this);
}

void TimelineDirector::Resume() {
    if (state_ != DirectorState::Paused)
        return;
    ++serial_;
    state_ = DirectorState::Playing;
    played.Invoke(*this);
}

void TimelineDirector::SetTime(double t) {
    ++serial_;
    const double d = duration();
    // The inner max keeps the clamp's upper bound from falling below its lower one if the duration
    // is negative. With a duration of 5, a request for 7 gives 5; NaN and infinities give 0.
    time_ = std::isfinite(t) ? std::clamp(t, 0.0, std::max(d, 0.0)) : 0.0;
    fresh_ = true;
}

void TimelineDirector::Evaluate() {
    if (!timeline_)
        return;
    const std::shared_ptr<const Timeline> keep = timeline_;
    EvaluateTracks(time_, serial_);
}

void TimelineDirector::Awake() {
    if (playOnAwake && timeline_)
        Play();
}

void TimelineDirector::LateUpdate() {
    if (state_ != DirectorState::Playing)
        return;
    Advance(updateMode == DirectorUpdateMode::UnscaledGameTime ? Time::unscaledDeltaTime()
                                                               : Time::deltaTime());
}

bool TimelineDirector::EvaluateTracks(double t, uint64_t serial) {
    for (const TimelineTrack& track : timeline_->tracks()) {
        if (track.evaluate)
            track.evaluate(t);
        if (serial != serial_)
            return false;
    }
    return true;
}

bool TimelineDirector::FireSignals(double from, double to, bool inclusive, uint64_t serial) {
    for (const TimelineSignal& s : timeline_->signals()) {
        if (s.time > to)
            break;
        // Normally the start is left out because the previous step already fired it: from 1 to 2,
        // a signal at 1 is skipped and one at 2 fires. With inclusive set, both fire.
        if (inclusive ? s.time < from : s.time <= from)
            continue;
        if (s.callback)
            s.callback();
        if (serial != serial_)
            return false;
    }
    return true;
}

void TimelineDirector::Advance(double seconds) {
    // A callback that calls Advance on its own director gets no effect, since the outer step is
    // still under way.
    if (advancing_ || state_ != DirectorState::Playing || !timeline_)
        return;
    // Callbacks may replace the timeline; the one running stays alive until this returns.
    const std::shared_ptr<const Timeline> keep = timeline_;
    advancing_ = true;
    Step(std::max(0.0, std::isfinite(seconds) ? seconds : 0.0));
    advancing_ = false;
}

void TimelineDirector::Step(double seconds) {
    const uint64_t serial = serial_;
    const double d = std::max(0.0, timeline_->duration);
    const double from = time_;
    const double to = from + seconds;
    const bool inclusive = fresh_;
    // Cleared before any callback runs, so that a SetTime made inside one can set it again for the
    // next step.
    fresh_ = false;

    if (to < d) {
        time_ = to;
        if (EvaluateTracks(to, serial))
            FireSignals(from, to, inclusive, serial);
        return;
    }
    // A zero-length timeline cannot loop: it holds.
    const DirectorWrapMode mode =
        (wrapMode == DirectorWrapMode::Loop && d <= 0.0) ? DirectorWrapMode::Hold : wrapMode;
    switch (mode) {
    case DirectorWrapMode::Hold:
        // On later frames from equals d and the start is excluded, so a signal at the end does not
        // fire again while holding.
        time_ = d;
        if (EvaluateTracks(d, serial))
            FireSignals(from, d, inclusive, serial);
        return;
    case DirectorWrapMode::None:
        time_ = d;
        if (!EvaluateTracks(d, serial) || !FireSignals(from, d, inclusive, serial))
            return;
        Stop();
        return;
    case DirectorWrapMode::Loop: {
        const double loops = std::floor(to / d); // >= 1 here
        // With d = 2, from = 1.5 and a step of 3, to is 4.5, loops is 2 and the new time is 0.5.
        // Signals fire over (1.5, 2], then one full loop over [0, 2], then [0, 0.5]. Tracks are
        // evaluated once, at 0.5.
        time_ = to - loops * d;
        if (!EvaluateTracks(time_, serial) || !FireSignals(from, d, inclusive, serial))
            return;
        const long long full = std::min(static_cast<long long>(loops) - 1, kMaxLoopsPerStep);
        for (long long i = 0; i < full; ++i)
            if (!FireSignals(0.0, d, true, serial))
                return;
        FireSignals(0.0, time_, true, serial);
        return;
    }
    }
}

} // namespace eng
