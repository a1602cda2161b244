/*
 * Builds the refusals of an import file, joining subject and problem into one sentence.
 */
#include "stories/import/import_errors.h"

#include <utility>

namespace tessaly {

// The base class is initialised first, so it reads both texts before they are moved.
ImportFileException::ImportFileException(std::string subject, std::string problem, Reason reason)
    : UserException("ImportFileException " + subject + " " + problem, subject + " " + problem),
      m_subject(std::move(subject)),
      m_problem(std::move(problem)),
      m_reason(reason)
{
}

ImportFileException importNeedsMoreMemory(std::string subject)
{
    return ImportFileException(std::move(subject), "needs more memory than this machine has", ImportFileException::Reason::outOfMemory);
}

}  // namespace tessaly
