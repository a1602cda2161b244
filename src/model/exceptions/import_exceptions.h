#pragma once

#include <cstddef>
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

// What made a CSV text unreadable, for the user to be told in the interface language.
struct CsvProblem {
    // noKnownColumn: the first line names none of the columns the import reads (a file without a
    // header row, whose first row would otherwise be taken for one).
    enum class Kind { other, noSuitableDelimiter, quoteNotClosed, shortRow, tooManyCells, noKnownColumn };
    Kind kind = Kind::other;
    // shortRow: the row (from 1), its cells and the header's; tooManyCells: the limit.
    std::size_t row = 0;
    std::size_t cells = 0;
    std::size_t expected = 0;
};

// details: the parse error (for the log, never a value read from the file). A file the user
// brings is the user's: not a fault of the app.
class CSVWrongFormatException final : public UserException {
public:
    explicit CSVWrongFormatException(std::string details, CsvProblem problem = {});

    const CsvProblem& problem() const noexcept { return m_problem; }

private:
    CsvProblem m_problem;
};

}  // namespace tessaly
