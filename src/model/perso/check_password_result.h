#pragma once

#include <exception>
#include <variant>

#include "core/date_time.h"

namespace tessaly {

class TessalyException;

// The password is right.
struct CheckPasswordSuccess {};
// The password is wrong.
struct CheckPasswordFailed {};
// Too many attempts: no new attempt before `nextRetryDate`.
struct CheckPasswordTemporized {
    DateTime nextRetryDate;
};
// The check failed for another reason.
class CheckPasswordError {
public:
    // Keeps `error` only when it is one of the app's own exceptions.
    explicit CheckPasswordError(std::exception_ptr error = nullptr);

    // The app's exception that made the check fail, or null.
    const TessalyException* exception() const noexcept { return m_exception; }
    // The same, as a failure to hand on (null unless it is one of the app's own).
    std::exception_ptr failure() const { return m_exception ? m_error : nullptr; }

private:
    std::exception_ptr m_error;
    const TessalyException* m_exception = nullptr;
};

// The outcome of checking a password typed in a password dialog.
using CheckPasswordResult = std::variant<CheckPasswordSuccess, CheckPasswordFailed,
                                         CheckPasswordTemporized, CheckPasswordError>;

}  // namespace tessaly
