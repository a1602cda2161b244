#pragma once

#include <cstdint>
#include <string>

#include <qcorotask.h>

#include "state/app/sync_lock.h"
#include "state/engine/listenable.h"

namespace tessaly {

// What the business state needs of the orchestrator of one vault, of either kind. The personal
// and professional orchestrators implement it through PersoVaultOrchestratorInterface and
// ProVaultOrchestratorInterface; the vault list keeps them by vault index for the whole run.
class VaultOrchestratorInterface {
public:
    virtual ~VaultOrchestratorInterface() = default;

    virtual std::int64_t vaultIndex() const = 0;
    virtual bool isPro() const = 0;
    virtual bool isUnlocked() const = 0;
    // Notifies each time the orchestrator publishes a new state.
    virtual Listenable& stateListenable() = 0;

    // How many internet accounts of the vault use this password, 0 when none; kept up to date
    // before each new state is published.
    virtual std::int64_t getPasswordOccurencesCount(const std::string& password) const = 0;

    // Locks the vault under syncLock, entering through `syncLockHolder` when the caller holds
    // it; nothing when it is already locked.
    virtual QCoro::Task<> lock(const SyncLockGuard* syncLockHolder) = 0;

    // Whether biometric unlock is set up for the vault, and setting it up or removing it.
    virtual QCoro::Task<bool> isBiometrySetup() = 0;
    virtual QCoro::Task<> setupAuthenticationWithBiometrics() = 0;
    virtual QCoro::Task<> setupAuthenticationWithoutBiometrics() = 0;

protected:
    VaultOrchestratorInterface() = default;
};

}  // namespace tessaly
