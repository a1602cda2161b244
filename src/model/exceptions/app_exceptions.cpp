/*
 * Composes each exception's full text for its UserException or ProgrammingError base, and keeps
 * parts such as an id or exit code as members for callers.
 */
#include "model/exceptions/app_exceptions.h"

#include <utility>

#include "core/exception_text.h"

namespace tessaly {

LockedVaultException::LockedVaultException(std::int64_t vaultId)
    : UserException("LockedVaultException: Vault with id " + std::to_string(vaultId) +
                    " is locked"),
      m_vaultId(vaultId)
{
}

// The base is initialised before m_message, so the text is built before the string is moved away.
ProbableMultipleInstallationsException::ProbableMultipleInstallationsException(std::string message)
    : UserException("ProbableMultipleInstallationsException: " + message),
      m_message(std::move(message))
{
}

// The details go to the base twice, once inside the text and once alone.
MicrosoftStoreError::MicrosoftStoreError(std::string errorCode, std::string details)
    : ProgrammingError("MicrosoftStoreError " + errorCode + ": " + details, details),
      m_errorCode(std::move(errorCode))
{
}

WindowsKeychainMigrationException::WindowsKeychainMigrationException(std::string details)
    : ProgrammingError("WindowsKeychainMigrationException " + details, details)
{
}

// Both exceptionText() calls run before the pointer is moved, since bases are initialised ahead of
// members.
UnknownError::UnknownError(std::exception_ptr error, std::optional<std::string> stackTrace)
    : ProgrammingError("UnknownError: " + exceptionText(error), exceptionText(error), std::move(stackTrace)),
      m_error(std::move(error))
{
}

CannotOpenBrowser::CannotOpenBrowser(std::string browser, int exitCode, std::string errorOutput)
    : ProgrammingError("CannotOpenBrowser " + browser + ", exitCode: " + std::to_string(exitCode) +
                       ", stderr: " + errorOutput),
      m_browser(std::move(browser)),
      m_exitCode(exitCode),
      m_errorOutput(std::move(errorOutput))
{
}

}  // namespace tessaly
