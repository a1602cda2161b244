#pragma once

#include <cstdint>
#include <string>

#include <qcorotask.h>

#include "vaults/unlock/unlock_callbacks.h"

namespace tessaly {

// One unlock attempt of a personal vault, whose orchestrator must be in the vault list: the
// default master password, then the biometric key store, then the password prompt.
class PersoAuthenticationProcess {
public:
    // The two texts serve biometric prompts that show them; this key store shows none.
    PersoAuthenticationProcess(std::int64_t vaultIndex, std::string unlockTitle, std::string cancelLabel,
                               AskPassword askPassword);

    // True when the vault was unlocked, false when the user cancelled the prompt. A missing or
    // damaged data file raises. The global loader is shown while it works.
    QCoro::Task<bool> tryAllAuthMethods();
    // True when the biometric key store opened the vault; any failure answers false. The window
    // is hidden and shown again afterwards when biometry is set up.
    QCoro::Task<bool> _unlockPersoVaultWithBiometrics();
    // Asks the password until it is right or the user cancels; true when it was right.
    QCoro::Task<bool> _unlockPersoVaultWithPassword();

private:
    std::int64_t m_vaultIndex;
    std::string m_unlockTitle;
    std::string m_cancelLabel;
    AskPassword m_askPassword;
};

}  // namespace tessaly
