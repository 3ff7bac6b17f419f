// Per-frame routines hosted by a behaviour (C++20 coroutines) and the awaitables they use.
//
// Index
//   Coroutine            return type of a routine: `Coroutine Run() { co_await NextFrame{}; }`
//   NextFrame            resume in the next frame, after Update
//   WaitForSeconds       resume after s seconds of scaled game time
//   WaitForSecondsRealtime  resume after s seconds of real time (the virtual clock when headless)
//   WaitForEndOfFrame    resume after the frame has been rendered
//   WaitUntil/WaitWhile  resume once the predicate holds / stops holding (checked each frame)
//   co_await Coroutine   run a nested routine to its end
//   co_await AsyncOperation (scene.h) and Task<T> (task.h) work too
//
// Hazard (g++ 12): a lambda that is itself a coroutine must capture nothing; its captures
// die with the closure while the frame lives on. Pass what it needs as parameters by value.
// A routine stops when its host is destroyed or deactivated, and never resumes on a dead host.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class Behaviour;
class AsyncOperation;

namespace detail {

enum class WaitKind { None, NextFrame, Seconds, Realtime, EndOfFrame, Until, While, Async, Done };

// One running routine chain: the root frame, the innermost running frame and what
// it waits for. Owned by the scheduler; handles hold weak references.
struct RoutineState {
    Behaviour* host = nullptr;
    std::shared_ptr<bool> hostLife;
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double until = 0.0;            // target time for Seconds/Realtime
    long long frame = 0;           // frame the wait began in
    std::function<bool()> pred;    // Until/While
    std::shared_ptr<AsyncOperation> async;
    bool done = false;
    bool stopped = false;
    bool resuming = false; // its frame is running: stop marks, the scheduler destroys after
};

struct RoutinePromiseBase {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
};

// Scheduler hooks implemented by the engine loop.
long long CurrentFrame();
double GameTime();
double RealTime();
void SetWait(RoutineState* s, WaitKind kind);

} // namespace detail

class [[nodiscard]] Coroutine {
public:
    struct promise_type : detail::RoutinePromiseBase {
        Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    if (p.state) p.state->leaf = p.continuation;
                    return p.continuation;
                }
                if (p.state) p.state->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Coroutine() = default;
    explicit Coroutine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Coroutine() {
        if (handle_) handle_.destroy();
    }

    // Awaiting a routine runs it inside the awaiting one until it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
        auto& child = handle_.promise();
        child.state = parent.promise().state;
        child.continuation = parent;
        if (child.state) child.state->leaf = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

    // The scheduler takes the frame over when the routine is started.
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

private:
    std::coroutine_handle<promise_type> handle_;
};

// Base of the simple waits: record the wait on the routine and suspend.
template <detail::WaitKind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        detail::SetWait(h.promise().state, K);
    }
    void await_resume() const noexcept {}
};

struct NextFrame : SimpleWait<detail::WaitKind::NextFrame> {};
struct WaitForEndOfFrame : SimpleWait<detail::WaitKind::EndOfFrame> {};

struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        auto* s = h.promise().state;
        detail::SetWait(s, detail::WaitKind::Seconds);
        if (s) s->until = detail::GameTime() + seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        auto* s = h.promise().state;
        detail::SetWait(s, detail::WaitKind::Realtime);
        if (s) s->until = detail::RealTime() + seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred && pred(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        auto* s = h.promise().state;
        detail::SetWait(s, detail::WaitKind::Until);
        if (s) s->pred = pred;
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> pred;
    bool await_ready() const { return !pred || !pred(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        auto* s = h.promise().state;
        detail::SetWait(s, detail::WaitKind::While);
        if (s) s->pred = pred;
    }
    void await_resume() const noexcept {}
};

// Handle of a started routine, for StopCoroutine. Empty handles are ignored.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const {
        auto s = state_.lock();
        return s && !s->done && !s->stopped;
    }
    std::shared_ptr<detail::RoutineState> lock() const { return state_.lock(); }

private:
    std::weak_ptr<detail::RoutineState> state_;
};

} // namespace eng
