/*
 * Composes the texts of the sign-in exceptions and works out how long a blocked user must still
 * wait.
 */
#include "model/exceptions/auth_exceptions.h"

#include <chrono>
#include <utility>

namespace tessaly {

AuthBlockedException::AuthBlockedException(DateTime nextRetryDate)
    : UserException("AuthBlockedException"), m_nextRetryDate(nextRetryDate)
{
}

std::int64_t AuthBlockedException::seconds(const DateTime& now) const
{
    // The cast drops fractions towards zero: 90.9 seconds left gives 90, and a retry date already
    // past gives zero or a negative count.
    return std::chrono::duration_cast<std::chrono::seconds>(m_nextRetryDate - now).count();
}

NewEmailAddressException::NewEmailAddressException(std::string newEmailAddress)
    : UserException("NewEmailAddressException " + newEmailAddress),
      m_newEmailAddress(std::move(newEmailAddress))
{
}

SSOProgrammingError::SSOProgrammingError(std::string details, std::optional<std::string> stackTrace)
    : ProgrammingError("SSOProgrammingError: " + details, details, std::move(stackTrace))
{
}

}  // namespace tessaly
