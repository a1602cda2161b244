#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "plugin/winapi/dispatcher_queue.h"
#include "plugin/winapi/thread_pool.h"

// Stands in for Windows asynchronous operations awaited without blocking: the operation runs on
// a thread of the pool, and the waiter continues in the context it started the wait in.
namespace tessaly::winapi {

// The outcome of an operation: its value, or the error it ended with.
template <typename T>
class AsyncResult {
public:
    static AsyncResult Value(T value) { return AsyncResult(std::move(value)); }
    static AsyncResult Failure(std::exception_ptr error) { return AsyncResult(std::move(error)); }

    // The value, or the operation's error raised again.
    const T& GetResults() const
    {
        if (const auto* error = std::get_if<std::exception_ptr>(&m_outcome)) std::rethrow_exception(*error);
        return std::get<T>(m_outcome);
    }

private:
    explicit AsyncResult(T value) : m_outcome(std::move(value)) {}
    explicit AsyncResult(std::exception_ptr error) : m_outcome(std::move(error)) {}

    std::variant<T, std::exception_ptr> m_outcome;
};

// Runs the work on the pool and hands its outcome to `completed` there. False when the pool
// refused the work (nothing runs then).
template <typename T>
bool StartAsync(std::function<T()> work, std::function<void(AsyncResult<T>)> completed)
{
    return TrySubmitThreadpoolCallback([work = std::move(work), completed = std::move(completed)] {
        std::optional<AsyncResult<T>> outcome;
        try {
            outcome.emplace(AsyncResult<T>::Value(work()));
        } catch (...) {
            outcome.emplace(AsyncResult<T>::Failure(std::current_exception()));
        }
        completed(std::move(*outcome));
    });
}

// The context an awaited operation resumes in (the COM apartment of the waiting thread): the
// dispatcher queue of the thread that began the wait.
class ApartmentContext {
public:
    // Captures the calling thread's queue; none when the thread has none or the host is away.
    ApartmentContext();

    // Queues the continuation to that thread; runs it right here when there is no queue or the
    // thread no longer takes work.
    void Resume(std::function<void()> continuation) const;

private:
    DispatcherQueue m_queue;
};

}  // namespace tessaly::winapi
