/*
 * A pass-through decorator for a credential vault: each override calls the method of the same name
 * on the wrapped vault and returns what it returns, so a test subclass replaces just the calls it
 * cares about. The wrapper keeps no state beyond the shared pointer to that vault, so results and
 * changes come from there. The task-returning methods contain no co_await; they hand the wrapped
 * vault's task straight to the caller, who awaits it. Calls the wrapped vault makes on itself run
 * on that object and do not come back through a subclass's overrides.
 */
#pragma once

#include <memory>
#include <utility>

#include "model/views/connector_account_state.h"
#include "model/views/unlocked_vault_elements.h"
#include "stories/credentials/credential_vault.h"

namespace tessaly::testing {

// Hands every operation to the vault it wraps; tests override the ones they make fail.
class ForwardingCredentialVault : public CredentialVault {
public:
    // The pointer is not checked, and the forwarders dereference it, so a null vault fails at the
    // first call and not here. Shared ownership keeps the wrapped vault alive as long as this
    // wrapper, while a test may hold its own pointer to the same object to inspect it.
    explicit ForwardingCredentialVault(std::shared_ptr<CredentialVault> wrapped) : inner(std::move(wrapped)) {}

    // Asked again on each call, so a change in the wrapped vault shows at once. The const method
    // can call through because constness covers the pointer, not the vault behind it.
    bool isPro() const override { return inner->isPro(); }
    // The parameters arrive by value and are moved on. The wrapped method has the same signature,
    // so its own by-value parameters are built before this function returns, and the task does not
    // depend on the locals that die here. Login, name, parentID and password are all plain
    // strings: the compiler would accept two of them swapped, so keep the order when editing.
    QCoro::Task<> createInternetAccount(std::string login, std::string name, std::optional<std::string> note,
                                        std::string parentID, std::string password,
                                        std::optional<TotpUrlDescriptor> totp, std::vector<std::string> urls) override
    {
        return inner->createInternetAccount(std::move(login), std::move(name), std::move(note), std::move(parentID),
                                            std::move(password), std::move(totp), std::move(urls));
    }
    // The code comes before the name here, and both are strings, so an exchange would compile and
    // store each under the other.
    QCoro::Task<> createSecureCode(std::string code, std::string name, std::optional<std::string> note,
                                   std::string parentID) override
    {
        return inner->createSecureCode(std::move(code), std::move(name), std::move(note), std::move(parentID));
    }
    // The card number precedes the title, and no parent folder is passed, unlike for accounts and
    // secure codes. Only the cvv may be absent.
    QCoro::Task<> createCreditCard(std::string cardNumber, std::string cardTitle, std::optional<std::string> cvv,
                                   DateTime expiryDate, std::string nameOnCard, std::string postalCode) override
    {
        return inner->createCreditCard(std::move(cardNumber), std::move(cardTitle), std::move(cvv),
                                       std::move(expiryDate), std::move(nameOnCard), std::move(postalCode));
    }
    // Four strings in a row, ordered bic, holder, number, title; nothing but their position tells
    // them apart.
    QCoro::Task<> createIban(std::string bic, std::string holderName, std::string ibanNumber,
                             std::string ibanTitle) override
    {
        return inner->createIban(std::move(bic), std::move(holderName), std::move(ibanNumber), std::move(ibanTitle));
    }
    QCoro::Task<> editInternetAccountName(std::string id, std::string name) override
    {
        return inner->editInternetAccountName(std::move(id), std::move(name));
    }
    QCoro::Task<> editInternetAccountLogin(std::string id, std::string login) override
    {
        return inner->editInternetAccountLogin(std::move(id), std::move(login));
    }
    // The flag reaches the wrapped vault unchanged; std::move on a bool is a plain copy.
    QCoro::Task<> editInternetAccountPassword(std::string id, std::string password, bool withSync) override
    {
        return inner->editInternetAccountPassword(std::move(id), std::move(password), std::move(withSync));
    }
    QCoro::Task<> editInternetAccountUrls(std::string id, std::vector<std::string> urls) override
    {
        return inner->editInternetAccountUrls(std::move(id), std::move(urls));
    }
    // An absent note stays std::nullopt and an empty one stays an empty string; the wrapper does
    // not turn one into the other.
    QCoro::Task<> editInternetAccountNote(std::string id, std::optional<std::string> note) override
    {
        return inner->editInternetAccountNote(std::move(id), std::move(note));
    }
    // A missing descriptor is passed on as std::nullopt, so what that means for the stored account
    // is decided by the wrapped vault.
    QCoro::Task<> editInternetAccountTotp(std::string id, std::optional<TotpUrlDescriptor> totp) override
    {
        return inner->editInternetAccountTotp(std::move(id), std::move(totp));
    }
    QCoro::Task<> editSecureCodeName(std::string id, std::string name) override
    {
        return inner->editSecureCodeName(std::move(id), std::move(name));
    }
    QCoro::Task<> editSecureCodeCode(std::string id, std::string code) override
    {
        return inner->editSecureCodeCode(std::move(id), std::move(code));
    }
    QCoro::Task<> editSecureCodeNote(std::string id, std::optional<std::string> note) override
    {
        return inner->editSecureCodeNote(std::move(id), std::move(note));
    }
    QCoro::Task<> editCreditCardTitle(std::string id, std::string value) override
    {
        return inner->editCreditCardTitle(std::move(id), std::move(value));
    }
    QCoro::Task<> editCreditCardNumber(std::string id, std::string value) override
    {
        return inner->editCreditCardNumber(std::move(id), std::move(value));
    }
    QCoro::Task<> editCreditCardNameOnCard(std::string id, std::string value) override
    {
        return inner->editCreditCardNameOnCard(std::move(id), std::move(value));
    }
    QCoro::Task<> editCreditCardExpiryDate(std::string id, DateTime value) override
    {
        return inner->editCreditCardExpiryDate(std::move(id), std::move(value));
    }
    // The one optional value among the card edits; the others take a value that is present, though
    // a string may be empty.
    QCoro::Task<> editCreditCardCVV(std::string id, std::optional<std::string> value) override
    {
        return inner->editCreditCardCVV(std::move(id), std::move(value));
    }
    QCoro::Task<> editCreditCardPostalCode(std::string id, std::string value) override
    {
        return inner->editCreditCardPostalCode(std::move(id), std::move(value));
    }
    QCoro::Task<> editIbanBic(std::string id, std::string value) override
    {
        return inner->editIbanBic(std::move(id), std::move(value));
    }
    QCoro::Task<> editIbanHolderName(std::string id, std::string value) override
    {
        return inner->editIbanHolderName(std::move(id), std::move(value));
    }
    QCoro::Task<> editIbanNumber(std::string id, std::string value) override
    {
        return inner->editIbanNumber(std::move(id), std::move(value));
    }
    QCoro::Task<> editIbanTitle(std::string id, std::string value) override
    {
        return inner->editIbanTitle(std::move(id), std::move(value));
    }
    QCoro::Task<> launchFullSynchro() override { return inner->launchFullSynchro(); }
    // Forwarded on its own and not built from launchFullSynchro, so a test that makes one of the
    // two fail leaves the other working.
    QCoro::Task<> launchVaultSynchroThenRefreshState() override { return inner->launchVaultSynchroThenRefreshState(); }
    QCoro::Task<> deleteInternetAccount(std::string id) override { return inner->deleteInternetAccount(std::move(id)); }
    QCoro::Task<> deleteSecureCode(std::string id) override { return inner->deleteSecureCode(std::move(id)); }
    // The only task here that carries a result. A subclass replacing it has to produce a
    // DeletionStatus, where the other tasks finish without a value. The account is passed as
    // shared state, not as an id, and moving the pointer hands over this call's reference without
    // copying the account.
    QCoro::Task<DeletionStatus> deleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) override
    {
        return inner->deleteConnectorAccount(std::move(account));
    }
    // Independent of deleteConnectorAccount: the wrapper neither looks at an earlier
    // DeletionStatus nor calls this one as a fallback. The caller makes that choice.
    QCoro::Task<> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) override
    {
        return inner->forceDeleteConnectorAccount(std::move(account));
    }
    QCoro::Task<> deleteCreditCard(std::string id) override { return inner->deleteCreditCard(std::move(id)); }
    QCoro::Task<> deleteIban(std::string id) override { return inner->deleteIban(std::move(id)); }
    QCoro::Task<> createFolder(std::string name, std::string parentID) override
    {
        return inner->createFolder(std::move(name), std::move(parentID));
    }
    QCoro::Task<> editFolderName(std::string id, std::string name) override
    {
        return inner->editFolderName(std::move(id), std::move(name));
    }
    QCoro::Task<> deleteFolder(std::string id) override { return inner->deleteFolder(std::move(id)); }
    // In the move methods the moved item comes first and the destination second. Both are strings,
    // so a swapped pair would compile and ask for the opposite move.
    QCoro::Task<> moveFolder(std::string id, std::string targetFolderId) override
    {
        return inner->moveFolder(std::move(id), std::move(targetFolderId));
    }
    QCoro::Task<> moveInternetAccount(std::string id, std::string targetFolderId) override
    {
        return inner->moveInternetAccount(std::move(id), std::move(targetFolderId));
    }
    QCoro::Task<> moveSecureCode(std::string id, std::string targetFolderId) override
    {
        return inner->moveSecureCode(std::move(id), std::move(targetFolderId));
    }
    QCoro::Task<> moveConnectorAccount(std::string id, std::string targetFolderId) override
    {
        return inner->moveConnectorAccount(std::move(id), std::move(targetFolderId));
    }
    // The parent comes last here, after the optional myName, whereas the
    // setupSharedVaultWithUnique methods below take it second. Check the order when copying one
    // body into another.
    QCoro::Task<> makeFolderShared(std::string id, std::string name, std::optional<std::string> myName,
                                   std::string parentId) override
    {
        return inner->makeFolderShared(std::move(id), std::move(name), std::move(myName), std::move(parentId));
    }
    // For the three setupSharedVaultWithUnique methods the kind of element is told by the method
    // name alone, as their parameters are identical; forwarding to a sibling would compile
    // unnoticed.
    QCoro::Task<> setupSharedVaultWithUniqueInternetAccount(std::string id, std::string parentID,
                                                            std::optional<std::string> myName) override
    {
        return inner->setupSharedVaultWithUniqueInternetAccount(std::move(id), std::move(parentID), std::move(myName));
    }
    QCoro::Task<> setupSharedVaultWithUniqueSecureCode(std::string id, std::string parentID,
                                                       std::optional<std::string> myName) override
    {
        return inner->setupSharedVaultWithUniqueSecureCode(std::move(id), std::move(parentID), std::move(myName));
    }
    QCoro::Task<> setupSharedVaultWithUniqueConnectorAccount(std::string id, std::string parentID,
                                                             std::optional<std::string> myName) override
    {
        return inner->setupSharedVaultWithUniqueConnectorAccount(std::move(id), std::move(parentID), std::move(myName));
    }
    // As in the moves, the restored item comes first and the target second.
    QCoro::Task<> restoreFolderFromTrash(std::string id, std::string targetId) override
    {
        return inner->restoreFolderFromTrash(std::move(id), std::move(targetId));
    }
    QCoro::Task<> restoreInternetAccountFromTrash(std::string id, std::string targetId) override
    {
        return inner->restoreInternetAccountFromTrash(std::move(id), std::move(targetId));
    }
    QCoro::Task<> restoreSecureCodeFromTrash(std::string id, std::string targetId) override
    {
        return inner->restoreSecureCodeFromTrash(std::move(id), std::move(targetId));
    }
    QCoro::Task<> permanentlyDeleteFolderFromTrash(std::string id) override
    {
        return inner->permanentlyDeleteFolderFromTrash(std::move(id));
    }
    QCoro::Task<> permanentlyDeleteInternetAccountFromTrash(std::string id) override
    {
        return inner->permanentlyDeleteInternetAccountFromTrash(std::move(id));
    }
    QCoro::Task<> permanentlyDeleteSecureCodeFromTrash(std::string id) override
    {
        return inner->permanentlyDeleteSecureCodeFromTrash(std::move(id));
    }
    // Takes no id and does not go through the three permanent deletions above, so a subclass that
    // makes those fail must override this one as well.
    QCoro::Task<> permanentlyEmptyTrash() override { return inner->permanentlyEmptyTrash(); }
    // The wrapper holds no queue: the request goes to the wrapped vault at once, together with the
    // caller's choice about the state rebuild.
    QCoro::Task<> queueInternetAccountDeletion(std::string id, bool withStateRebuild) override
    {
        return inner->queueInternetAccountDeletion(std::move(id), std::move(withStateRebuild));
    }
    QCoro::Task<> queueSecureCodeDeletion(std::string id, bool withStateRebuild) override
    {
        return inner->queueSecureCodeDeletion(std::move(id), std::move(withStateRebuild));
    }
    // Two bools stand side by side, askPartner first and withStateRebuild second. A swapped pair
    // would compile, and for a call with true, false it would reverse both choices.
    QCoro::Task<> queueConnectorAccountDeletion(std::shared_ptr<const ConnectorAccountState> account, bool askPartner,
                                                bool withStateRebuild) override
    {
        return inner->queueConnectorAccountDeletion(std::move(account), std::move(askPartner),
                                                    std::move(withStateRebuild));
    }
    QCoro::Task<> queueInternetAccountMove(std::string id, std::string targetFolderId) override
    {
        return inner->queueInternetAccountMove(std::move(id), std::move(targetFolderId));
    }
    QCoro::Task<> queueSecureCodeMove(std::string id, std::string targetFolderId) override
    {
        return inner->queueSecureCodeMove(std::move(id), std::move(targetFolderId));
    }
    QCoro::Task<> queueConnectorAccountMove(std::string id, std::string targetFolderId) override
    {
        return inner->queueConnectorAccountMove(std::move(id), std::move(targetFolderId));
    }
    QCoro::Task<> queueSharedVaultMove(std::string id, std::string targetFolderId) override
    {
        return inner->queueSharedVaultMove(std::move(id), std::move(targetFolderId));
    }
    // A separate operation from queueInternetAccountDeletion, with no rebuild flag; overriding one
    // does not affect the other.
    QCoro::Task<> queueInternetAccountPurge(std::string id) override
    {
        return inner->queueInternetAccountPurge(std::move(id));
    }
    QCoro::Task<> queueSecureCodePurge(std::string id) override { return inner->queueSecureCodePurge(std::move(id)); }
    QCoro::Task<> launchSharedVaultSynchroOf(std::string elementId) override
    {
        return inner->launchSharedVaultSynchroOf(std::move(elementId));
    }
    // Answers directly, without a task. The id is only lent by reference, so it is passed on as it
    // is and not moved.
    AccessLevel accessLevel(const std::string& elementId) const override { return inner->accessLevel(elementId); }
    // The entries are returned by value, so the caller owns its list whatever happens to the vault
    // afterwards.
    std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const std::string& id) const override
    {
        return inner->getPasswordEditionHistory(id);
    }
    // Nothing is cached: each call asks the wrapped vault for its current pointer. The caller
    // shares ownership of the elements, which therefore outlive this wrapper if needed, and sees
    // them as const.
    std::shared_ptr<const UnlockedVaultElements> unlockedElements() const override { return inner->unlockedElements(); }

protected:
    // Protected so that an override can fail for some calls and pass the rest to the wrapped vault
    // itself. An override written without co_await or co_return is no coroutine, so an exception
    // it throws leaves at the call and not when the task is awaited.
    std::shared_ptr<CredentialVault> inner;
};

}  // namespace tessaly::testing
