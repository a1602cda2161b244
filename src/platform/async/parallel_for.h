#pragma once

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

}  // namespace tessaly
