#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "core/date_time.h"
#include "model/connectors/deletion_status.h"
#include "model/elements/password_history_entry.h"
#include "model/elements/totp_url_descriptor.h"
#include "model/pro/access_level.h"

namespace tessaly {

class ConnectorAccountState;
class UnlockedVaultElements;

// What the credential stories ask of the current vault's orchestrator, whatever its kind. The
// edit operations only queue their event; the other operations synchronise and rebuild the state.
class CredentialVault {
public:
    virtual ~CredentialVault() = default;

    virtual bool isPro() const = 0;

    // Created even when an identical account exists.
    virtual QCoro::Task<> createInternetAccount(std::string login, std::string name, std::optional<std::string> note,
                                                std::string parentID, std::string password,
                                                std::optional<TotpUrlDescriptor> totp,
                                                std::vector<std::string> urls) = 0;
    virtual QCoro::Task<> createSecureCode(std::string code, std::string name, std::optional<std::string> note,
                                           std::string parentID) = 0;
    virtual QCoro::Task<> createCreditCard(std::string cardNumber, std::string cardTitle,
                                           std::optional<std::string> cvv, DateTime expiryDate, std::string nameOnCard,
                                           std::string postalCode) = 0;
    virtual QCoro::Task<> createIban(std::string bic, std::string holderName, std::string ibanNumber,
                                     std::string ibanTitle) = 0;

    virtual QCoro::Task<> editInternetAccountName(std::string id, std::string name) = 0;
    virtual QCoro::Task<> editInternetAccountLogin(std::string id, std::string login) = 0;
    // Synchronises and rebuilds the state when `withSync`.
    virtual QCoro::Task<> editInternetAccountPassword(std::string id, std::string password, bool withSync) = 0;
    virtual QCoro::Task<> editInternetAccountUrls(std::string id, std::vector<std::string> urls) = 0;
    virtual QCoro::Task<> editInternetAccountNote(std::string id, std::optional<std::string> note) = 0;
    virtual QCoro::Task<> editInternetAccountTotp(std::string id, std::optional<TotpUrlDescriptor> totp) = 0;
    virtual QCoro::Task<> editSecureCodeName(std::string id, std::string name) = 0;
    virtual QCoro::Task<> editSecureCodeCode(std::string id, std::string code) = 0;
    virtual QCoro::Task<> editSecureCodeNote(std::string id, std::optional<std::string> note) = 0;
    virtual QCoro::Task<> editCreditCardTitle(std::string id, std::string value) = 0;
    virtual QCoro::Task<> editCreditCardNumber(std::string id, std::string value) = 0;
    virtual QCoro::Task<> editCreditCardNameOnCard(std::string id, std::string value) = 0;
    virtual QCoro::Task<> editCreditCardExpiryDate(std::string id, DateTime value) = 0;
    virtual QCoro::Task<> editCreditCardCVV(std::string id, std::optional<std::string> value) = 0;
    virtual QCoro::Task<> editCreditCardPostalCode(std::string id, std::string value) = 0;
    virtual QCoro::Task<> editIbanBic(std::string id, std::string value) = 0;
    virtual QCoro::Task<> editIbanHolderName(std::string id, std::string value) = 0;
    virtual QCoro::Task<> editIbanNumber(std::string id, std::string value) = 0;
    virtual QCoro::Task<> editIbanTitle(std::string id, std::string value) = 0;

    // Sends queued account and code edits, shared vaults included. An edit kept on the device while
    // its server cannot be reached is no failure.
    virtual QCoro::Task<> launchFullSynchro() = 0;
    // Sends queued card and IBAN edits: the vault's own synchronisation, then a rebuild. A personal
    // vault's edit kept in its data file while the server cannot be reached is no failure.
    virtual QCoro::Task<> launchVaultSynchroThenRefreshState() = 0;

    // Into the trash, synchronised.
    virtual QCoro::Task<> deleteInternetAccount(std::string id) = 0;
    virtual QCoro::Task<> deleteSecureCode(std::string id) = 0;
    // Deleted on the partner's site first; an account the partner did not delete stays where it is.
    virtual QCoro::Task<DeletionStatus> deleteConnectorAccount(
        std::shared_ptr<const ConnectorAccountState> account) = 0;
    // From the vault only: the partner's account stays.
    virtual QCoro::Task<> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) = 0;
    virtual QCoro::Task<> deleteCreditCard(std::string id) = 0;
    virtual QCoro::Task<> deleteIban(std::string id) = 0;

    // In the vault, or in the shared vault of a parent inside one; synchronised.
    virtual QCoro::Task<> createFolder(std::string name, std::string parentID) = 0;
    virtual QCoro::Task<> editFolderName(std::string id, std::string name) = 0;
    // The folder and all below it into the trash with one date; connector accounts are deleted
    // on their partners' sites.
    virtual QCoro::Task<> deleteFolder(std::string id) = 0;
    // Synchronised; across a shared-vault boundary the source goes only once the target synchronised.
    virtual QCoro::Task<> moveFolder(std::string id, std::string targetFolderId) = 0;
    virtual QCoro::Task<> moveInternetAccount(std::string id, std::string targetFolderId) = 0;
    virtual QCoro::Task<> moveSecureCode(std::string id, std::string targetFolderId) = 0;
    virtual QCoro::Task<> moveConnectorAccount(std::string id, std::string targetFolderId) = 0;
    // `myName`: the name the other members see, asked in a personal vault only.
    virtual QCoro::Task<> makeFolderShared(std::string id, std::string name, std::optional<std::string> myName,
                                           std::string parentId) = 0;
    virtual QCoro::Task<> setupSharedVaultWithUniqueInternetAccount(std::string id, std::string parentID,
                                                                    std::optional<std::string> myName) = 0;
    virtual QCoro::Task<> setupSharedVaultWithUniqueSecureCode(std::string id, std::string parentID,
                                                               std::optional<std::string> myName) = 0;
    virtual QCoro::Task<> setupSharedVaultWithUniqueConnectorAccount(std::string id, std::string parentID,
                                                                     std::optional<std::string> myName) = 0;

    // Out of the trash into the target folder; a folder brings back what was trashed with it.
    virtual QCoro::Task<> restoreFolderFromTrash(std::string id, std::string targetId) = 0;
    virtual QCoro::Task<> restoreInternetAccountFromTrash(std::string id, std::string targetId) = 0;
    virtual QCoro::Task<> restoreSecureCodeFromTrash(std::string id, std::string targetId) = 0;
    // For good, synchronised.
    virtual QCoro::Task<> permanentlyDeleteFolderFromTrash(std::string id) = 0;
    virtual QCoro::Task<> permanentlyDeleteInternetAccountFromTrash(std::string id) = 0;
    virtual QCoro::Task<> permanentlyDeleteSecureCodeFromTrash(std::string id) = 0;
    virtual QCoro::Task<> permanentlyEmptyTrash() = 0;

    // The selection stories' steps: each queues its events and synchronises nothing.
    virtual QCoro::Task<> queueInternetAccountDeletion(std::string id, bool withStateRebuild) = 0;
    virtual QCoro::Task<> queueSecureCodeDeletion(std::string id, bool withStateRebuild) = 0;
    // Asks the partner first when `askPartner`; an account the partner kept stays where it is.
    virtual QCoro::Task<> queueConnectorAccountDeletion(std::shared_ptr<const ConnectorAccountState> account,
                                                        bool askPartner, bool withStateRebuild) = 0;
    // Across a shared-vault boundary only the copy in the target is made.
    virtual QCoro::Task<> queueInternetAccountMove(std::string id, std::string targetFolderId) = 0;
    virtual QCoro::Task<> queueSecureCodeMove(std::string id, std::string targetFolderId) = 0;
    virtual QCoro::Task<> queueConnectorAccountMove(std::string id, std::string targetFolderId) = 0;
    // A one-element shared vault's root into the folder; refused for a folder in a shared vault.
    virtual QCoro::Task<> queueSharedVaultMove(std::string id, std::string targetFolderId) = 0;
    // Out of the trash for good, without rebuilding the state.
    virtual QCoro::Task<> queueInternetAccountPurge(std::string id) = 0;
    virtual QCoro::Task<> queueSecureCodePurge(std::string id) = 0;
    // The synchronisation of the shared vault that holds the element, then a rebuild. A personal
    // shared vault's change kept in its local file while the server cannot be reached is no failure.
    virtual QCoro::Task<> launchSharedVaultSynchroOf(std::string elementId) = 0;

    // Owner for any element outside shared vaults.
    virtual AccessLevel accessLevel(const std::string& elementId) const = 0;
    // The account's past passwords, from its shared vault for a shared account; none empty.
    virtual std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const std::string& id) const = 0;
    // The elements of the unlocked vault, its shared vaults' included. VaultLockedException while locked.
    virtual std::shared_ptr<const UnlockedVaultElements> unlockedElements() const = 0;
};

// What the credential stories reach outside themselves.
struct CredentialStoryHooks {
    // The current vault's orchestrator, or null when no vault is current or its orchestrator is
    // gone. By default the one of currentVault().
    std::function<std::shared_ptr<CredentialVault>()> currentVault;
};

CredentialStoryHooks& credentialStoryHooks();

// The current vault's operations; StateError when there is none.
std::shared_ptr<CredentialVault> requireCredentialVault();

// The operations of the vault at that index of its kind, or null when there is none.
std::shared_ptr<CredentialVault> credentialVaultAt(std::int64_t index, bool isPro);

}  // namespace tessaly
