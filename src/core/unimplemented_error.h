#pragma once

#include <stdexcept>
#include <string>

namespace tessaly {

// An operation this build does not provide, or a case the code deliberately refuses: a
// programming fault, outside the app's own exception family. The text is the message given, or
// "UnimplementedError" without one.
class UnimplementedError : public std::logic_error {
public:
    UnimplementedError() : std::logic_error("UnimplementedError") {}
    explicit UnimplementedError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace tessaly
