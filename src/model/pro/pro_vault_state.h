#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/views/unlocked_vault_elements.h"


namespace tessaly {

class ProSharedVaultState;
class RawProVaultContent;

// What the orchestrator of a professional vault publishes: a ProVaultStateLocked while the
// vault is locked, a ProVaultStateUnlocked while it is open. Published states never change.
class ProVaultState {
public:
    virtual ~ProVaultState() = default;
    virtual bool isUnlocked() const noexcept = 0;

protected:
    ProVaultState() = default;
};

class ProVaultStateLocked final : public ProVaultState {
public:
    bool isUnlocked() const noexcept override { return false; }
};

// An open professional vault: its own content merged with the states of its shared vaults.
// Its lists are its own, never the content's.
//
// Its folders are the vault's folders, then the shared vaults' roots, then their folders; its
// secure codes and accounts its own, then those of the shared vaults; its trash its own, then the
// trash of the shared vaults the user owns.
class ProVaultStateUnlocked final : public ProVaultState, public UnlockedVaultElements {
public:
    using Fields = VaultElementLists;

    explicit ProVaultStateUnlocked(Fields fields);

    // The state of the content and of its shared vaults (in the orchestrator's order). A shared
    // vault's root stands under the folder the content's shared vault parent map names for it,
    // "0_0" otherwise; a trashed or one-element shared vault shows no root, and the single
    // element of a one-element shared vault stands directly in that folder.
    static std::shared_ptr<const ProVaultStateUnlocked> rebuild(
        const RawProVaultContent& content, const std::vector<ProSharedVaultState>& sharedVaults);

    bool isUnlocked() const noexcept override { return true; }

    // True when a shared vault folder (an identifier holding "/", a shared vault's root
    // included) lies somewhere below `folderID`. Each folder is searched once, recorded in
    // `alreadyCheckedFolders`, so a cycle of parent identifiers ends the search.
    bool hasSharedVaultChild(std::string_view folderID) const;
    bool hasSharedVaultChild(std::string_view folderID,
                             std::unordered_set<std::string>& alreadyCheckedFolders) const;

};

}  // namespace tessaly
