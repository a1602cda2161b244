/*
 * Builds the import and connector failures that carry data beside their text.
 */
#include "model/exceptions/import_exceptions.h"

namespace tessaly {

// The status goes into the text as well as the field: 403 gives
// "ConnectorAccountConnectionRefusedException 403". details() stays empty.
ConnectorAccountConnectionRefusedException::ConnectorAccountConnectionRefusedException(
    int statusCode)
    : UserException("ConnectorAccountConnectionRefusedException " + std::to_string(statusCode)),
      m_statusCode(statusCode)
{
}

ConnectorForbiddenException::ConnectorForbiddenException(std::string message)
    : UserException("ConnectorForbiddenException " + message, message)
{
}

// The text and details() hold only the parse error; the row and cell figures travel in the problem
// alone.
CSVWrongFormatException::CSVWrongFormatException(std::string details, CsvProblem problem)
    : UserException("CSVWrongFormatException " + details, details), m_problem(problem)
{
}

}  // namespace tessaly
