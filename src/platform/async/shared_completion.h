#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <qcorotask.h>

namespace tessaly {

namespace detail {
struct Empty {};
}  // namespace detail

// A result that many coroutines can wait for and that is set once, by value or by failure.
// Copies share the same result. Waiters resume from the event loop, in the order they came.
template <typename T = void>
class SharedCompletion {
    using Stored = std::conditional_t<std::is_void_v<T>, detail::Empty, T>;

public:
    bool isCompleted() const { return m_state->done; }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    void complete(U value)
    {
        settle([&] { m_state->value.emplace(std::move(value)); });
    }

    template <typename U = T>
        requires std::is_void_v<U>
    void complete()
    {
        settle([&] { m_state->value.emplace(); });
    }

    void fail(std::exception_ptr error)
    {
        settle([&] { m_state->error = std::move(error); });
    }

    QCoro::Task<T> wait() const
    {
        auto state = m_state;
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

    template <typename Set>
    void settle(Set set)
    {
        if (m_state->done) throw std::logic_error("Completion already completed");
        set();
        m_state->done = true;
        for (auto handle : std::exchange(m_state->waiters, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace tessaly
