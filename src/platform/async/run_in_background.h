#pragma once

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>
#include <qcorotask.h>

#include "platform/async/frame_linkage.h"

namespace tessaly {

// Runs `work` on a thread of `pool` and resumes the caller on its own thread with the result, or
// with the exception `work` threw. `work` must own everything it touches (capture by value).
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
template <typename Work>
auto runInBackground(QThreadPool* pool, Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        // Named, not built inside the co_await: GCC 12 copies such a temporary bit by bit, which
        // leaves a captured short string pointing into this frame.
        auto guarded = [work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr{};
            } catch (...) {
                return std::current_exception();
            }
        };
        auto future = QtConcurrent::run(pool, std::move(guarded));
        std::exception_ptr failure = co_await future;
        if (failure) std::rethrow_exception(failure);
    } else {
        // QFuture only carries Qt's own exception type, and hands its results out as copies: the
        // outcome travels in a slot of its own and is moved out (a decrypted vault is large).
        using Outcome = std::variant<std::monostate, Result, std::exception_ptr>;
        auto outcome = std::make_shared<Outcome>();
        auto guarded = [work = std::move(work), outcome]() mutable {
            try {
                outcome->template emplace<1>(work());
            } catch (...) {
                outcome->template emplace<2>(std::current_exception());
            }
        };
        auto future = QtConcurrent::run(pool, std::move(guarded));
        co_await future;
        if (outcome->index() == 2) std::rethrow_exception(std::get<2>(*outcome));
        co_return std::move(std::get<1>(*outcome));
    }
}
TESSALY_IGNORE_FRAME_LINKAGE_END

// The same on a thread of the application's shared pool.
template <typename Work>
auto runInBackground(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    return runInBackground(QThreadPool::globalInstance(), std::move(work));
}

}  // namespace tessaly
