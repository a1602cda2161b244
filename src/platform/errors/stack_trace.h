#pragma once

#include <cstddef>
#include <string>

namespace tessaly {

// The calling thread's stack, one frame a line, leaving out this function and `skip` callers.
// Frames name functions where the binary exports them and addresses otherwise; never values.
std::string currentStackTrace(std::size_t skip = 0);

}  // namespace tessaly
