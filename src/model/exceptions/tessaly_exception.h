#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace tessaly {

// Root of every failure the app names. The text is fixed at construction and is what both
// toString() and what() return; it goes to logs and error reports, so no class puts a secret in
// it. Screens never show it: they translate by the exception's dynamic type.
class TessalyException : public std::exception {
public:
    const std::string& toString() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_text.c_str(); }

    // The underlying error or message, in text form; set only by the classes that carry one.
    const std::optional<std::string>& details() const noexcept { return m_details; }
    // Where the failure was raised or caught, when the class records it.
    const std::optional<std::string>& stackTrace() const noexcept { return m_stackTrace; }

protected:
    explicit TessalyException(std::string text, std::optional<std::string> details = std::nullopt,
                              std::optional<std::string> stackTrace = std::nullopt)
        : m_text(std::move(text)),
          m_details(std::move(details)),
          m_stackTrace(std::move(stackTrace))
    {
    }

private:
    std::string m_text;
    std::optional<std::string> m_details;
    std::optional<std::string> m_stackTrace;
};

// An expected outcome the user is to see (wrong password, revoked device, server refusal). Logged
// without a stack trace and never sent to the remote error-reporting service.
class UserException : public TessalyException {
protected:
    using TessalyException::TessalyException;
};

// A fault that should not happen in normal use; logged and reported with its stack trace.
class ProgrammingError : public TessalyException {
protected:
    using TessalyException::TessalyException;
};

}  // namespace tessaly

// A member of the family with no field of its own, whose text is its class name.
#define TESSALY_PLAIN_EXCEPTION(Name, Branch) \
    class Name final : public Branch {        \
    public:                                   \
        Name() : Branch(#Name) {}             \
    }
