#pragma once

#include <stdexcept>

namespace tessaly {

// Raised for a text that is not in the expected format (Base64, a date-time, JSON, a number).
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tessaly
