#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "model/exceptions/tessaly_exception.h"

// The browser extension, the application store, the system credential store, browsers, and
// errors from outside the family.

namespace tessaly {

class LockedVaultException final : public UserException {
public:
    explicit LockedVaultException(std::int64_t vaultId);

    std::int64_t vaultId() const noexcept { return m_vaultId; }

private:
    std::int64_t m_vaultId;
};

// A browser-extension request names a vault, account or one-time password this app lacks.
class ProbableMultipleInstallationsException final : public UserException {
public:
    explicit ProbableMultipleInstallationsException(std::string message);

    const std::string& message() const noexcept { return m_message; }

private:
    std::string m_message;
};

// details: the store's error message. Reported, not thrown.
class MicrosoftStoreError final : public ProgrammingError {
public:
    MicrosoftStoreError(std::string errorCode, std::string details);

    const std::string& errorCode() const noexcept { return m_errorCode; }

private:
    std::string m_errorCode;
};

// details: the caught error. Reported, not thrown.
class WindowsKeychainMigrationException final : public ProgrammingError {
public:
    explicit WindowsKeychainMigrationException(std::string details);
};

// Wraps an error from outside the family where an orchestration collects errors; details is the
// wrapped error's text.
class UnknownError final : public ProgrammingError {
public:
    explicit UnknownError(std::exception_ptr error,
                          std::optional<std::string> stackTrace = std::nullopt);

    const std::exception_ptr& error() const noexcept { return m_error; }

private:
    std::exception_ptr m_error;
};

// The command that opens a browser ended with an error.
class CannotOpenBrowser final : public ProgrammingError {
public:
    CannotOpenBrowser(std::string browser, int exitCode, std::string errorOutput);

    const std::string& browser() const noexcept { return m_browser; }
    int exitCode() const noexcept { return m_exitCode; }
    // The command's standard error output.
    const std::string& errorOutput() const noexcept { return m_errorOutput; }

private:
    std::string m_browser;
    int m_exitCode;
    std::string m_errorOutput;
};

}  // namespace tessaly
