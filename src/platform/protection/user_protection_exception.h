#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/exceptions/tessaly_exception.h"

namespace tessaly {

// A secret kept at rest could not be sealed or opened. Nothing was written: the file on disk is
// as it was. Screens tell the reasons apart; none of them carries a secret.
class UserProtectionException final : public UserException {
public:
    enum class Reason {
        // The value is sealed but the keyring is turned off (TESSALY_KEYRING=off) or not offered.
        KeyringOff,
        // The keyring is locked, or the user or the keyring refused access.
        KeyringRefused,
        // The keyring failed in another way (details hold its own text).
        KeyringFailed,
        // The keyring holds no key for this install: what was sealed before cannot be opened.
        KeyMissing,
        // The value does not open with the keyring's key: sealed under another key, or damaged.
        WrongKey,
    };

    explicit UserProtectionException(Reason reason, std::optional<std::string> details = std::nullopt);

    Reason reason() const noexcept { return m_reason; }
    static std::string_view nameOf(Reason reason);

private:
    Reason m_reason;
};

}  // namespace tessaly
