#pragma once

#include <ostream>

#include <QString>
#include <qcorotask.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tessaly::testing {

// A start-up whose business logic has nothing to do: the shell's own steps only.
inline QCoro::Task<> noBusinessLogic()
{
    co_return;
}

}  // namespace tessaly::testing
