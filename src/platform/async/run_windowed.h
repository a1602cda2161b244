#pragma once

#include <cstddef>
#include <vector>

#include <qcorotask.h>

namespace tessaly {

// Awaits tasks that are already running, `window` at a time in list order: each slice is awaited
// whole, then the next. The first slice with a failure ends the call with the first failure of
// that slice; later slices are not awaited (they run on, and their outcome is dropped).
QCoro::Task<> runWindowed(std::vector<QCoro::Task<>> tasks, std::size_t window = 50);

}  // namespace tessaly
