#pragma once

#include <exception>
#include <string>

namespace tessaly::plugin {

// The text of a caught exception: what() of a standard exception ("bad variant access" for any
// wrong variant access), a thrown std::string, a thrown C string; anything else (a platform error
// included) gives the fallback.
std::string ExceptionText(std::exception_ptr error, const std::string& fallback);

}  // namespace tessaly::plugin
