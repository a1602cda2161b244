/*
 * Turns the current call stack into text with Boost.Stacktrace, at most 64 frames deep.
 */
#include "platform/errors/stack_trace.h"

#include <boost/stacktrace.hpp>

namespace tessaly {

std::string currentStackTrace(std::size_t skip)
{
    constexpr std::size_t kMaxFrames = 64;
    // The added 1 drops this function's own frame.
    return boost::stacktrace::to_string(boost::stacktrace::stacktrace(skip + 1, kMaxFrames));
}

}  // namespace tessaly
