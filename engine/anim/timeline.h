// Timelines: canned sequences of tracks (functions of time) and signals (callbacks at
// times), played by a TimelineDirector component.
//
// Each frame a playing director (in LateUpdate, like the animator) moves its time by
// Time::deltaTime(), evaluates every track at the new time, then fires, in time order,
// the signals the move crossed: (previous, new], plus the start time itself on the first
// frame after Play from a stop or SetTime. A signal fires once per crossing: once per
// play, once per loop when looping. SetTime is a jump: it fires nothing it skips.
//
// At the end (time ≥ duration):
//   Hold  tracks stay at the duration, the director keeps "playing" frozen there, no event;
//   Loop  the time wraps (signals at the end, then those from 0, fire in order);
//   None  tracks are evaluated at the duration, then the director stops: time back to 0,
//         `stopped` raised.
// Callbacks (signals, events, tracks) may Stop, Pause, Play or SetTime on their director;
// what remains of that frame's work is then dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace eng {

// A function of the timeline's time, evaluated every frame while playing.
struct TimelineTrack {
    std::string name;
    std::function<void(double time)> evaluate;
};

// A callback at a time of the timeline.
struct TimelineSignal {
    double time = 0.0; // seconds, 0..duration (later ones never fire)
    std::function<void()> callback;
    std::string name;
};

// The asset: plain data, shareable between directors when its callbacks are.
class Timeline {
public:
    double duration = 0.0; // seconds

    void AddTrack(std::string name, std::function<void(double time)> evaluate);
    // Keeps signals in time order; equal times fire in the order they were added.
    void AddSignal(double time, std::function<void()> callback, std::string name = {});

    const std::vector<TimelineTrack>& tracks() const { return tracks_; }
    const std::vector<TimelineSignal>& signals() const { return signals_; }

private:
    std::vector<TimelineTrack> tracks_;
    std::vector<TimelineSignal> signals_;
};

enum class DirectorWrapMode { Hold, Loop, None };
enum class DirectorState { Stopped, Playing, Paused };
enum class DirectorUpdateMode { GameTime, UnscaledGameTime };

class TimelineDirector : public Behaviour {
public:
    void SetTimeline(std::shared_ptr<const Timeline> timeline); // stops the current one first
    void SetTimeline(Timeline timeline);
    const Timeline* timeline() const { return timeline_.get(); }

    DirectorWrapMode wrapMode = DirectorWrapMode::None;
    DirectorUpdateMode updateMode = DirectorUpdateMode::GameTime;
    // Play once the component first wakes (off by default: the game plays its directors).
    bool playOnAwake = false;

    // Stopped: starts from the current time (0 after Stop, or what SetTime set). Paused:
    // resumes. Playing (also held at the end): no effect; Stop first, or SetTime, to replay.
    // Without a timeline it logs and does nothing. Raises `played` when it starts or resumes.
    void Play();
    void Play(std::shared_ptr<const Timeline> timeline);
    // Ends playback: time back to 0, state Stopped, `stopped` raised (if it was not stopped).
    // Tracks are not evaluated.
    void Stop();
    // Playing → Paused (time kept, `paused` raised); otherwise nothing.
    void Pause();
    // Paused → Playing; otherwise nothing.
    void Resume();

    double time() const { return time_; }
    // Jumps to t (clamped to 0..duration); no signal fires for the skipped span, and signals
    // at t itself fire on the next frame played. Tracks are evaluated at the next frame, or
    // by Evaluate.
    void SetTime(double t);
    double duration() const;
    DirectorState state() const { return state_; }
    bool isPlaying() const { return state_ == DirectorState::Playing; }
    // Evaluates every track at the current time now (any state).
    void Evaluate();
    // Moves playback by `seconds` now, as a frame does (only while playing).
    void Advance(double seconds);

    Event<void(TimelineDirector&)> played;
    Event<void(TimelineDirector&)> paused;
    Event<void(TimelineDirector&)> stopped;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Step(double seconds);
    // Both answer false once a callback has changed course (serial moved on).
    bool EvaluateTracks(double t, uint64_t serial);
    bool FireSignals(double from, double to, bool inclusive, uint64_t serial);

    std::shared_ptr<const Timeline> timeline_;
    DirectorState state_ = DirectorState::Stopped;
    double time_ = 0.0;
    bool fresh_ = true;   // the next advance includes time_ itself
    uint64_t serial_ = 0; // bumped by every control call, so callbacks can change course
    bool advancing_ = false;
};

} // namespace eng
