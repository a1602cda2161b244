#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/pro/access_level.h"
#include "model/vault_list/vault_public_description.h"
#include "model/views/unlocked_vault_elements.h"

namespace tessaly {

// One vault of the vault list as the extension requests reach it, whatever its kind.
class ExtensionVault {
public:
    virtual ~ExtensionVault() = default;

    // The unlocked state's elements; null while the vault is locked.
    virtual std::shared_ptr<const UnlockedVaultElements> unlockedElements() const = 0;
    // The user's level on that element of this vault (owner outside shared vaults).
    virtual AccessLevel accessLevel(const std::string& elementId) const = 0;
    // Starts the auto-lock delay over when a timer is pending.
    virtual void resetAutolockDelay() = 0;

    // False, with nothing created, when an identical account exists. Synchronised.
    virtual QCoro::Task<bool> createInternetAccount(std::string login, std::string name, std::string parentID,
                                                    std::string password, std::vector<std::string> urls) = 0;
    // Each synchronised and rebuilt.
    virtual QCoro::Task<> editInternetAccountLogin(std::string id, std::string login) = 0;
    virtual QCoro::Task<> editInternetAccountPassword(std::string id, std::string password) = 0;
    // Appended to the account's addresses, synchronised.
    virtual QCoro::Task<> addInternetAccountUrl(std::string id, std::string url) = 0;
};

// Where the requests find the vaults: by default the vault list's descriptions and orchestrators;
// tests install their own.
struct ExtensionVaultLookup {
    // Personal descriptions first, then professional ones, as the vault list publishes them.
    std::function<std::vector<VaultPublicDescription>()> descriptions;
    // Null when no orchestrator of that kind has the index.
    std::function<std::shared_ptr<ExtensionVault>(std::int64_t index)> persoVault;
    std::function<std::shared_ptr<ExtensionVault>(std::int64_t index)> proVault;
};

ExtensionVaultLookup& extensionVaultLookup();
// Back to the vault list's orchestrators.
void resetExtensionVaultLookup();

}  // namespace tessaly
