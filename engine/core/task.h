// Task<T>: asynchronous work that resumes on the main thread.
//
// A task starts at once and runs until its first suspension. `co_await Delay{ms}` waits
// real time (the virtual clock when headless) and resumes in the frame's routine phase
// on the main thread. A task may await another task; a hosted routine (Coroutine) may
// await a task too. An exception escaping a task faults it: awaiting it rethrows.
// A task keeps itself alive until it ends, so dropping the Task object is allowed.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/core/coroutine.h"

namespace eng {

namespace detail {
// Registers a suspended task frame to resume once real time reaches `at`.
void ScheduleTaskResume(std::coroutine_handle<> h, double at);

template <class T>
struct TaskState {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
};
template <>
struct TaskState<void> {
    bool done = false;
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
};

template <class T>
struct TaskPromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            // Copy what is needed before the frame (and this awaiter) goes away.
            std::shared_ptr<TaskState<T>> s = h.promise().state;
            std::coroutine_handle<> next = std::exchange(s->continuation, {});
            s->done = true;
            h.destroy();
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->error = std::current_exception(); }
};
} // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::TaskPromiseBase<T> {
        Task get_return_object() { return Task(this->state); }
        template <class U>
        void return_value(U&& v) {
            this->state->value.emplace(std::forward<U>(v));
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}
    static Task FromResult(T v) {
        auto s = std::make_shared<detail::TaskState<T>>();
        s->value.emplace(std::move(v));
        s->done = true;
        return Task(s);
    }

    bool IsCompleted() const { return state_ && state_->done; }
    bool IsFaulted() const { return state_ && state_->done && state_->error; }
    std::exception_ptr Exception() const { return state_ ? state_->error : nullptr; }
    // The result; rethrows the task's error. Only valid once completed.
    T Result() const {
        if (!IsCompleted()) throw std::logic_error("Task not completed");
        if (state_->error) std::rethrow_exception(state_->error);
        return *state_->value;
    }

    bool await_ready() const noexcept { return !state_ || state_->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        if constexpr (std::is_base_of_v<detail::RoutinePromiseBase, P>) {
            // A hosted routine polls: it must stop with its host, not be resumed by us.
            auto s = state_;
            detail::SetWait(h.promise().state, detail::WaitKind::Until);
            if (h.promise().state) h.promise().state->pred = [s] { return s->done; };
        } else {
            state_->continuation = h;
        }
    }
    T await_resume() const { return Result(); }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <>
class [[nodiscard]] Task<void> {
public:
    struct promise_type : detail::TaskPromiseBase<void> {
        Task get_return_object() { return Task(this->state); }
        void return_void() {}
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<void>> s) : state_(std::move(s)) {}
    static Task CompletedTask() {
        auto s = std::make_shared<detail::TaskState<void>>();
        s->done = true;
        return Task(s);
    }

    bool IsCompleted() const { return state_ && state_->done; }
    bool IsFaulted() const { return state_ && state_->done && state_->error; }
    std::exception_ptr Exception() const { return state_ ? state_->error : nullptr; }
    void Result() const {
        if (!IsCompleted()) throw std::logic_error("Task not completed");
        if (state_->error) std::rethrow_exception(state_->error);
    }

    bool await_ready() const noexcept { return !state_ || state_->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        if constexpr (std::is_base_of_v<detail::RoutinePromiseBase, P>) {
            auto s = state_;
            detail::SetWait(h.promise().state, detail::WaitKind::Until);
            if (h.promise().state) h.promise().state->pred = [s] { return s->done; };
        } else {
            state_->continuation = h;
        }
    }
    void await_resume() const { Result(); }

private:
    std::shared_ptr<detail::TaskState<void>> state_;
};

// Real-time delay for tasks, in milliseconds. Resumes on the main thread.
struct Delay {
    int milliseconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::ScheduleTaskResume(h, detail::RealTime() + milliseconds / 1000.0);
    }
    void await_resume() const noexcept {}
};

// Thrown by waits that give up; message is what the waiter reports.
class TimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace eng
