/*
 * Awaits the tasks slice by slice and rethrows a slice's first failure after that whole slice has
 * settled.
 */
#include "platform/async/run_windowed.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/async/attempt.h"

namespace tessaly {

QCoro::Task<> runWindowed(std::vector<QCoro::Task<>> tasks, std::size_t window)
{
    // A window of 0 would never advance `start`.
    window = std::max<std::size_t>(window, 1);
    for (std::size_t start = 0; start < tasks.size(); start += window) {
        // 120 tasks with window 50 give slices ending at 50, 100, 120.
        const std::size_t end = std::min(tasks.size(), start + window);
        std::exception_ptr failure;
        for (std::size_t i = start; i < end; ++i) {
            auto outcome = co_await attempt(std::move(tasks[i]));
            if (outcome.failed() && !failure) failure = outcome.failure();
        }
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace tessaly
