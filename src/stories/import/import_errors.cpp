#include "stories/import/import_errors.h"

#include <utility>

namespace tessaly {

ImportFileException::ImportFileException(std::string subject, std::string problem)
    : UserException("ImportFileException " + subject + " " + problem, subject + " " + problem),
      m_subject(std::move(subject)),
      m_problem(std::move(problem))
{
}

}  // namespace tessaly
