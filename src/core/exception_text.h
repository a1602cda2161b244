#pragma once

#include <exception>
#include <string>

namespace tessaly {

// The text of a caught error: what() of a standard exception, "unknown error" for anything else
// thrown, "null" for no error.
std::string exceptionText(const std::exception_ptr& error);

}  // namespace tessaly
