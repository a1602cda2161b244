/*
 * Carries the reason a protected value could not be sealed or opened, both as a code for callers
 * to test and as a fixed text in the message, such as "UserProtectionException: key missing from
 * keyring".
 */
#include "platform/protection/user_protection_exception.h"

#include <utility>

namespace tessaly {

UserProtectionException::UserProtectionException(Reason reason, std::optional<std::string> details)
    : UserException("UserProtectionException: " + std::string(nameOf(reason)), std::move(details)),
      m_reason(reason)
{
}

std::string_view UserProtectionException::nameOf(Reason reason)
{
    // Without a default case, a compiler can warn when a new reason has no text here.
    switch (reason) {
    case Reason::KeyringOff: return "keyring off";
    case Reason::KeyringRefused: return "keyring locked or refused";
    case Reason::KeyringFailed: return "keyring failed";
    case Reason::KeyMissing: return "key missing from keyring";
    case Reason::WrongKey: return "sealed under another key or damaged";
    }
    // Reached only by a value outside the named reasons.
    return "unknown";
}

}  // namespace tessaly
