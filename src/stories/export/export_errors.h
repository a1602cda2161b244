#pragma once

#include <stdexcept>

namespace tessaly {

// An export file that could not be built or written. The text never holds a credential.
class ExportWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tessaly
