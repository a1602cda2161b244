#pragma once

#include <cstdint>
#include <string>

#include <qcorotask.h>

#include "platform/native/biometry_get_result.h"

namespace tessaly {

// A vault's biometric unlock: its master password in the biometric key store under
// "vault" + index + ".PASSWORD", and the settings flag "VAULT_<index>_USES_BIOMETRY".
class BiometryPersistor {
public:
    BiometryPersistor() = delete;

    // "vault" + index + ".PASSWORD"
    static std::string itemName(std::int64_t index);

    // Stores the password (Windows Hello prompt) and sets the flag. Raises BiometrySetupException
    // for an empty password, for a cancelled prompt on a vault without biometry (a vault that had
    // it keeps its old set-up, quietly), and for any other failure, which is also reported and
    // starts removing the set-up.
    static QCoro::Task<> setupBiometry(std::int64_t index, std::string masterPassword);
    // Deletes the stored password and sets the flag false.
    static QCoro::Task<> unsetupBiometry(std::int64_t index, std::string origin);
    // The flag, healed to true when it is not set but the stored password exists.
    static QCoro::Task<bool> hasBiometrySetup(std::int64_t index);
    // The stored password (prompts the user).
    static QCoro::Task<BiometryGetResult> getPasswordWithBiometry(std::int64_t index);
    // Whether the plug-in reports Windows Hello available and enrolled.
    static QCoro::Task<bool> isBiometryAvailable();
};

}  // namespace tessaly
