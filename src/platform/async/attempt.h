#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <qcorotask.h>

#include "core/error_reporter_interface.h"

namespace tessaly {

// The failure as `Exception`, or null when there is none or it is of another type. Valid as
// long as `failure` lives: libstdc++ rethrows the stored exception object itself, not a copy.
template <typename Exception>
const Exception* failureAs(const std::exception_ptr& failure) noexcept
{
    if (!failure) return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& typed) {
        return &typed;
    } catch (...) {
        return nullptr;
    }
}

// How an awaited task ended: its value, or the exception it threw.
template <typename T = void>
class Attempt {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

public:
    bool failed() const noexcept { return m_failure != nullptr; }
    bool succeeded() const noexcept { return !failed(); }
    const std::exception_ptr& failure() const noexcept { return m_failure; }

    template <typename Exception>
    const Exception* failureAs() const noexcept
    {
        return tessaly::failureAs<Exception>(m_failure);
    }

    // Throws the failure again; nothing after a success.
    void rethrowIfFailed() const
    {
        if (m_failure) std::rethrow_exception(m_failure);
    }

    // The task's value; the failure is thrown again instead.
    template <typename U = T>
        requires(!std::is_void_v<U>)
    const U& value() const
    {
        rethrowIfFailed();
        return *m_value;
    }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    U takeValue()
    {
        rethrowIfFailed();
        return std::move(*m_value);
    }

private:
    template <typename U>
    friend QCoro::Task<Attempt<U>> attempt(QCoro::Task<U> task);

    std::optional<Stored> m_value;
    std::exception_ptr m_failure;
};

// Awaits the task and answers how it ended instead of throwing. `co_await` may not stand in a
// catch block, so a failure that needs awaited clean-up is captured here and looked at after.
template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task)
{
    Attempt<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.m_value.emplace(true);
        } else {
            outcome.m_value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.m_failure = std::current_exception();
    }
    co_return outcome;
}

// The same, reporting a failure to the error reporter under `context` first.
template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task, std::string context)
{
    Attempt<T> outcome = co_await attempt(std::move(task));
    if (outcome.failed()) errorReporter().reportException(outcome.failure(), context);
    co_return outcome;
}

}  // namespace tessaly
