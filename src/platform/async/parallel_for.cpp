#include "platform/async/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include <QThreadPool>

namespace tessaly {

namespace {

// Shared with the pool's threads, which may start after the call returned: they find no range
// left and touch nothing else.
struct Ranges {
    std::size_t count;
    std::size_t grain;
    std::size_t ranges;
    const std::function<void(std::size_t, std::size_t)>* work;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex failureMutex;
    std::exception_ptr failure;

    void drain()
    {
        for (std::size_t range = next++; range < ranges; range = next++) {
            try {
                (*work)(range * grain, std::min(count, (range + 1) * grain));
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
            if (++done == ranges) done.notify_all();
        }
    }
};

}  // namespace

void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t ranges = (count + grain - 1) / grain;
    if (ranges <= 1) {
        if (count > 0) work(0, count);
        return;
    }
    auto shared = std::make_shared<Ranges>();
    shared->count = count;
    shared->grain = grain;
    shared->ranges = ranges;
    shared->work = &work;
    QThreadPool* pool = QThreadPool::globalInstance();
    const std::size_t helpers = std::min<std::size_t>(ranges, std::max(pool->maxThreadCount(), 1)) - 1;
    for (std::size_t h = 0; h < helpers; ++h) pool->start([shared] { shared->drain(); });
    shared->drain();
    for (std::size_t done = shared->done; done != ranges; done = shared->done) shared->done.wait(done);
    if (shared->failure) std::rethrow_exception(shared->failure);
}

}  // namespace tessaly
