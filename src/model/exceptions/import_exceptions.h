#pragma once

#include <string>

#include "model/exceptions/tessaly_exception.h"

// Imported files and connector partners.

namespace tessaly {

TESSALY_PLAIN_EXCEPTION(CSVEmptyException, UserException);
TESSALY_PLAIN_EXCEPTION(NotKeepassFileException, UserException);

class ConnectorAccountConnectionRefusedException final : public UserException {
public:
    explicit ConnectorAccountConnectionRefusedException(int statusCode);

    int statusCode() const noexcept { return m_statusCode; }

private:
    int m_statusCode;
};

// details: the partner's "message" text.
class ConnectorForbiddenException final : public UserException {
public:
    explicit ConnectorForbiddenException(std::string message);
};

// details: the parse error.
class CSVWrongFormatException final : public ProgrammingError {
public:
    explicit CSVWrongFormatException(std::string details);
};

}  // namespace tessaly
