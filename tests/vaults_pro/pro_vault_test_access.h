/*
 * Lets tests reach into a professional vault's session, to read or change its content, its queue
 * of unsent events and its shared vaults, and to call its decryption directly. The accessors
 * return references, so a change made through them is a change to the vault itself.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

// The private session of an unlocked professional vault, for tests.
struct ProVaultOrchestratorTestAccess {
    static void setBackupKeys(ProVaultOrchestrator& vault, std::vector<DevicePasswordBackupPublicKey> keys)
    {
        vault.session().content.devicePasswordBackupPublicKeyList = std::move(keys);
    }
    static RawProVaultContent& content(ProVaultOrchestrator& vault) { return vault.session().content; }
    static UnsentEvents& queue(ProVaultOrchestrator& vault) { return vault.session().queue; }
    static QCoro::Task<RawProVaultContent> decryptContent(ProVaultOrchestrator& vault, std::string encryptedData)
    {
        return vault.decryptContent(std::move(encryptedData));
    }
    static QCoro::Task<RawProVaultContent> decryptContent(ProVaultOrchestrator& vault,
                                                          std::shared_ptr<const std::string> encryptedData)
    {
        return vault.decryptContent(std::move(encryptedData));
    }
    static void addSharedVault(ProVaultOrchestrator& vault, std::shared_ptr<ProSharedVaultOrchestratorInterface> shared)
    {
        // Moving the pointer in the same call is fine: the move happens inside emplace_back, after
        // id() was read. The pointer must not be null.
        vault.session().sharedVaults.emplace_back(shared->id(), std::move(shared));
    }
};

}  // namespace tessaly
