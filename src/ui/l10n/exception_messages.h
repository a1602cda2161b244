#pragma once

#include <exception>
#include <optional>

#include <QString>

#include "core/date_time.h"

namespace tessaly {

// The user's message for a failure of the app's own family, in the loaded language, chosen by the
// exception's exact class (a subclass does not take its base's message). Nothing for a class
// without a message and for any exception outside the family. `now` counts the seconds of a
// blocked authentication.
std::optional<QString> exceptionMessage(const std::exception& error, const DateTime& now = DateTime::now());
std::optional<QString> exceptionMessage(const std::exception_ptr& error, const DateTime& now = DateTime::now());

// "An error occured." in the loaded language: what a screen shows when there is no message.
QString genericErrorMessage();

// The message, or the generic one.
QString exceptionMessageOrGeneric(const std::exception_ptr& error);

}  // namespace tessaly
