#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <qcorotask.h>

#include "model/vault_list/vault_public_description.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"
#include "vaults/unlock/unlock_callbacks.h"

namespace tessaly {

// What a professional unlock receives from the unlock story.
struct ProUnlockRequest {
    std::int64_t vaultIndex = 0;
    std::string unlockTitle;
    std::string cancelLabel;
    AskPassword askPassword;
    UnlockErrorCallback onError;
    ShowEmailConfirmation showEmailConfirmation;
    AskNewMasterPassword askNewMasterPassword;
};

// The professional vault orchestrator and the professional stories as the personal vault
// orchestration and the start-up call them. The real ones are used unless a test double is
// installed.
class ProVaultOrchestration {
public:
    virtual ~ProVaultOrchestration() = default;

    // A locked ProVaultOrchestrator of the vault.
    virtual std::shared_ptr<ProVaultOrchestratorInterface> createProVaultOrchestrator(
        ProVaultPublicDescription description);
    // Fetches the status of the user's own Shamir recovery and polls it while it may change.
    virtual QCoro::Task<> restartShamirRecoveryStatusPeriodicFetch(
        std::shared_ptr<ProVaultOrchestratorInterface> proVault);

    // The configuration refresh of one vault; never fails.
    virtual QCoro::Task<> subStoryUpdateProVaultConfig(std::shared_ptr<ProVaultOrchestratorInterface> proVault);
    // Tells the organisation server this device's description when it changed; never fails.
    virtual QCoro::Task<> subStorySyncProVaultDeviceMetadata(
        std::shared_ptr<ProVaultOrchestratorInterface> proVault);
    // The professional authentication process: true when the vault was unlocked or created.
    virtual QCoro::Task<bool> createOrUnlockProVault(ProUnlockRequest request);
};

// None puts the real one back.
void setProVaultOrchestration(std::shared_ptr<ProVaultOrchestration> orchestration);
// The installed one.
ProVaultOrchestration& proVaultOrchestration();

}  // namespace tessaly
