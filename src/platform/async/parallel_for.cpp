#include "platform/async/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tessaly {

namespace {

// Shared with the helpers, which may come to it after the call returned: they find no range left
// and touch nothing else.
struct Ranges {
    std::size_t count = 0;
    std::size_t grain = 1;
    std::size_t ranges = 0;
    const std::function<void(std::size_t, std::size_t)>* work = nullptr;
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

// One thread per other processor, kept for the process. A helper that finished a job sleeps until
// the next one: one that watched for it instead would take a processor from the thread that has
// the work whenever the machine's processors are all busy.
class Helpers {
public:
    // Never destroyed: at exit the helpers sleep, and the system ends them with the process rather
    // than each being woken and joined, which on a busy machine waits for a processor each time.
    static Helpers& instance()
    {
        static Helpers* const helpers = new Helpers;
        return *helpers;
    }

    std::size_t size() const { return m_threads.size(); }

    void offer(std::shared_ptr<Ranges> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_job = std::move(job);
        }
        ++m_generation;
        m_generation.notify_all();
    }

private:
    Helpers()
    {
        const unsigned cores = usableProcessorCount();
        try {
            for (unsigned i = 1; i < cores; ++i) m_threads.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had (a process limit): the ones started and the callers do it all.
        }
    }

    void run()
    {
        std::size_t seen = 0;
        while (true) {
            seen = awaitChange(m_generation, seen);
            std::shared_ptr<Ranges> job;
            {
                const std::lock_guard lock(m_mutex);
                job = m_job;
            }
            if (job) job->drain();
        }
    }

    std::vector<std::thread> m_threads;
    std::atomic<std::size_t> m_generation{0};
    std::mutex m_mutex;
    // The latest job; an older one that nobody took is drained by its caller.
    std::shared_ptr<Ranges> m_job;
};

}  // namespace

// The processors this process may run on: a machine's others, or a container's, would only make
// the helpers wait for each other.
unsigned usableProcessorCount()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void startParallelHelpers() { Helpers::instance(); }

std::size_t awaitChange(const std::atomic<std::size_t>& atomic, std::size_t old)
{
    atomic.wait(old);
    return atomic;
}

void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t ranges = (count + grain - 1) / grain;
    if (ranges <= 1) {
        if (count > 0) work(0, count);
        return;
    }
    auto job = std::make_shared<Ranges>();
    job->count = count;
    job->grain = grain;
    job->ranges = ranges;
    job->work = &work;
    // With no helper (one processor), this thread takes every range in turn.
    if (Helpers& helpers = Helpers::instance(); helpers.size() > 0) helpers.offer(job);
    job->drain();
    for (std::size_t done = job->done; done != ranges;) done = awaitChange(job->done, done);
    if (job->failure) std::rethrow_exception(job->failure);
}

}  // namespace tessaly
