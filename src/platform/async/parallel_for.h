#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace tessaly {

// Calls work(begin, end) over [0, count) in consecutive ranges of `grain` items (the last one
// shorter), on this thread and on helper threads (one per other processor) at once, and returns
// once every range is done. Each thread takes the next range as it finishes one, so that a
// processor the host is slowing down takes fewer; when the helpers are busy, this thread does
// them all. The ranges must not
// touch the same memory. The first exception a range throws is rethrown here, after the others.
void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t begin, std::size_t end)>& work);

// Starts the helper threads of parallelFor now, if they are not running yet, so that a first
// parallelFor soon after does not wait for them.
void startParallelHelpers();

// The processors this process may run on (its affinity, not the machine's count: a container's or
// taskset's limit would only make threads wait for each other).
unsigned usableProcessorCount();

// The atomic's value once it is no longer `old`, slept on (its writer must notify): never watched
// for long, as a busy machine may have given the processor the writer needs to the watcher.
std::size_t awaitChange(const std::atomic<std::size_t>& atomic, std::size_t old);

}  // namespace tessaly
