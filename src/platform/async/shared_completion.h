#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <qcorotask.h>

#include "platform/async/resume_later.h"

namespace tessaly {

namespace detail {
struct Empty {};
}  // namespace detail

// What the waiters of a completion get when its last copy goes without setting it.
struct SharedCompletionAbandoned : std::runtime_error {
    SharedCompletionAbandoned() : std::runtime_error("The awaited result will never come") {}
};

// A result that many coroutines can wait for and that is set once, by value or by failure.
// Copies share the same result. Waiters resume from the event loop, in the order they came; when
// the last copy goes without setting it, they fail with `SharedCompletionAbandoned`.
template <typename T = void>
class SharedCompletion {
    using Stored = std::conditional_t<std::is_void_v<T>, detail::Empty, T>;

public:
    bool isCompleted() const { return state().done; }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    void complete(U value)
    {
        settle(state(), [&](State& state) { state.value.emplace(std::move(value)); });
    }

    template <typename U = T>
        requires std::is_void_v<U>
    void complete()
    {
        settle(state(), [](State& state) { state.value.emplace(); });
    }

    void fail(std::exception_ptr error)
    {
        settle(state(), [&](State& state) { state.error = std::move(error); });
    }

    QCoro::Task<T> wait() const
    {
        // The waiter holds the state only: copies of the completion are what keep it coming.
        auto state = m_holder->state;
        if (!state->done) {
            Awaiter awaiter{state};  // named: see async/README.md
            co_await awaiter;
        }
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) co_return T(*state->value);  // a copy: see async/README.md
    }

private:
    struct State {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    // Shared by the copies; the last one to go fails the waiters of a result nobody can set.
    struct Holder {
        std::shared_ptr<State> state = std::make_shared<State>();
        Holder() = default;
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder()
        {
            if (!state->done) {
                settle(*state, [](State& abandoned) {
                    abandoned.error = std::make_exception_ptr(SharedCompletionAbandoned());
                });
            }
        }
    };

    State& state() const { return *m_holder->state; }

    template <typename Set>
    static void settle(State& state, Set set)
    {
        if (state.done) throw std::logic_error("Completion already completed");
        set(state);
        state.done = true;
        for (auto handle : std::exchange(state.waiters, {})) resumeLater(handle);
    }

    std::shared_ptr<Holder> m_holder = std::make_shared<Holder>();
};

}  // namespace tessaly
