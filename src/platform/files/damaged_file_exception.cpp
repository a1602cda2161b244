/*
 * Builds the message from both names in the base initialiser, which runs before they are moved
 * into the members.
 */
#include "platform/files/damaged_file_exception.h"

#include <utility>

namespace tessaly {

DamagedFileException::DamagedFileException(std::string fileName, std::string setAsideAs)
    : ProgrammingError("DamagedFileException: " + fileName + " set aside as " + setAsideAs),
      m_fileName(std::move(fileName)),
      m_setAsideAs(std::move(setAsideAs))
{
}

}  // namespace tessaly
