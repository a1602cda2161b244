#pragma once

#include <stdexcept>
#include <string>

namespace tessaly {

// An operation called on a value whose shape or state does not allow it, such as a text without
// the expected number of parts. A programming fault, outside the app's own exception family.
class StateError : public std::logic_error {
public:
    explicit StateError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace tessaly
