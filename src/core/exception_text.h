#pragma once

#include <exception>
#include <string>

namespace tessaly {

// The text of a caught failure: what() of a standard exception, "unknown error" for anything
// else, "null" for no failure.
std::string exceptionText(const std::exception_ptr& error);

}  // namespace tessaly
