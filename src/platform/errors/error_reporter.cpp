/*
 * Both functions work on whatever errorReporter() returns.
 */
#include "platform/errors/error_reporter.h"

namespace tessaly {

ErrorReporter* registeredErrorReporter()
{
    // Casting a reference instead would throw std::bad_cast on a mismatch.
    return dynamic_cast<ErrorReporter*>(&errorReporter());
}

void addLog(std::string_view text)
{
    errorReporter().addLog(text);
}

}  // namespace tessaly
