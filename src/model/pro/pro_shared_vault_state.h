#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/pro/access_level.h"
#include "model/views/connector_account_state.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"

namespace tessaly {

class RawProSharedVaultContent;

// What the interface sees of one professional shared vault. Every identifier and parent
// carries the "sv<id>/" prefix, so that several shared vaults and the professional vault can
// share one tree and one trash; the shared vault's root is "sv<id>/0_0". Immutable.
class ProSharedVaultState {
public:
    struct Fields {
        // Named after the shared vault, under "0_0", marked as a shared vault.
        std::shared_ptr<const FolderState> rootFolder = {};
        // The live lists, empty while the shared vault is in the trash.
        std::vector<std::shared_ptr<const FolderState>> folders = {};
        std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts = {};
        std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts = {};
        std::vector<std::shared_ptr<const SecureCodeState>> secureCodes = {};
        std::vector<TrashedInternetAccountDTO> trashedInternetAccounts = {};
        std::vector<TrashedSecureCodeDTO> trashedSecureCodes = {};
        std::vector<TrashedFolderDTO> trashedFolders = {};
        bool isOneElementVault = false;
        bool isTrashed = false;
        AccessLevel accessLevel = AccessLevel::BlindAccess;
    };

    explicit ProSharedVaultState(Fields fields);

    // `parentFolderId` is the professional vault folder that shows the shared vault (its entry
    // in the vault's shared vault parent map); it only places the elements of a trashed shared
    // vault in the trash, at "0_0" when absent. A trashed shared vault shows its whole content
    // in the trash, dated with its own deletion date: one element for a one-element shared
    // vault, else its root, folders, accounts and codes (connector accounts nowhere).
    static ProSharedVaultState fromRawContent(std::int64_t sharedVaultId,
                                              const RawProSharedVaultContent& content,
                                              const std::string& name, AccessLevel accessLevel,
                                              const std::optional<std::string>& parentFolderId);

    const std::shared_ptr<const FolderState>& rootFolder() const noexcept { return m.rootFolder; }
    const std::vector<std::shared_ptr<const FolderState>>& folders() const noexcept
    {
        return m.folders;
    }
    const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts()
        const noexcept
    {
        return m.internetAccounts;
    }
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts()
        const noexcept
    {
        return m.connectorAccounts;
    }
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes() const noexcept
    {
        return m.secureCodes;
    }
    const std::vector<TrashedInternetAccountDTO>& trashedInternetAccounts() const noexcept
    {
        return m.trashedInternetAccounts;
    }
    const std::vector<TrashedSecureCodeDTO>& trashedSecureCodes() const noexcept
    {
        return m.trashedSecureCodes;
    }
    const std::vector<TrashedFolderDTO>& trashedFolders() const noexcept
    {
        return m.trashedFolders;
    }
    bool isOneElementVault() const noexcept { return m.isOneElementVault; }
    bool isTrashed() const noexcept { return m.isTrashed; }
    AccessLevel accessLevel() const noexcept { return m.accessLevel; }

private:
    Fields m;
};

}  // namespace tessaly
