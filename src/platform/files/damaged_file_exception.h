#pragma once

#include <string>

#include "model/exceptions/tessaly_exception.h"

namespace tessaly {

// A file of the app data folder could not be read back and was set aside under another name
// instead of being overwritten. Reported, not thrown.
class DamagedFileException final : public ProgrammingError {
public:
    DamagedFileException(std::string fileName, std::string setAsideAs);

    const std::string& fileName() const noexcept { return m_fileName; }
    const std::string& setAsideAs() const noexcept { return m_setAsideAs; }

private:
    std::string m_fileName;
    std::string m_setAsideAs;
};

}  // namespace tessaly
