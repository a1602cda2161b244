/*
 * Gives the credential stories one interface over the personal and the professional vault
 * orchestrators. The path runs from the current vault's index and kind to the matching vault list,
 * then to a small adapter that shares ownership of the orchestrator and forwards each call to it.
 * Where the two kinds differ, the branch is chosen at compile time. Lookups answer null when there
 * is no vault; requireCredentialVault turns that into an exception for callers that cannot go on.
 * The stories reach the current vault through a replaceable hook.
 */
#include "stories/credentials/credential_vault.h"

#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/views/unlocked_vault_elements.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_methods.h"

namespace tessaly {

namespace {

// A vault's orchestrator, personal or professional: both name their operations alike; the few
// that differ are told apart by kind. The synchronous edits queue at once.
template <typename Orchestrator>
class OrchestratorCredentialVault final : public CredentialVault {
    // Known at compile time, so "if constexpr" drops the other kind's branch in each
    // instantiation. An ordinary "if" would need both orchestrators to have both sets of methods.
    static constexpr bool kPro = std::is_same_v<Orchestrator, ProVaultOrchestrator>;

public:
    // The pointer must not be null: the methods below use it without a test, and credentialVaultOf
    // checks it before building the adapter.
    explicit OrchestratorCredentialVault(std::shared_ptr<Orchestrator> vault) : m_vault(std::move(vault)) {}

    bool isPro() const override { return kPro; }

    QCoro::Task<> createInternetAccount(std::string login, std::string name, std::optional<std::string> note,
                                        std::string parentID, std::string password,
                                        std::optional<TotpUrlDescriptor> totp, std::vector<std::string> urls) override
    {
        // Awaited rather than returned, so the caller gets a plain task with no result, whatever
        // the orchestrator's own task yields.
        co_await m_vault->createInternetAccount(std::move(login), std::move(name), std::move(note), std::move(parentID),
                                                std::move(password), std::move(totp), std::move(urls), true);
    }
    QCoro::Task<> createSecureCode(std::string code, std::string name, std::optional<std::string> note,
                                   std::string parentID) override
    {
        // Hands back the orchestrator's own task with no coroutine in between. The parameters are
        // this function's own copies, so they can be moved on.
        return m_vault->createSecureCode(std::move(code), std::move(name), std::move(note), std::move(parentID));
    }
    QCoro::Task<> createCreditCard(std::string cardNumber, std::string cardTitle, std::optional<std::string> cvv,
                                   DateTime expiryDate, std::string nameOnCard, std::string postalCode) override
    {
        return m_vault->createCreditCard(std::move(cardNumber), std::move(cardTitle), std::move(cvv), expiryDate,
                                         std::move(nameOnCard), std::move(postalCode));
    }
    QCoro::Task<> createIban(std::string bic, std::string holderName, std::string ibanNumber,
                             std::string ibanTitle) override
    {
        return m_vault->createIban(std::move(bic), std::move(holderName), std::move(ibanNumber), std::move(ibanTitle));
    }

    QCoro::Task<> editInternetAccountName(std::string id, std::string name) override
    {
        // The orchestrator's edit is an ordinary call. Since QCoro tasks start at once, it has run
        // by the time this function returns its task, and an exception from it is kept in the task
        // until the caller awaits it.
        m_vault->editInternetAccountName(id, std::move(name));
        // Makes this function a coroutine; without it there would be no task to return. The other
        // synchronous edits below work the same way.
        co_return;
    }
    QCoro::Task<> editInternetAccountLogin(std::string id, std::string login) override
    {
        // The login, password and address edits are tasks in the orchestrator itself, so they are
        // passed through instead of being wrapped like the name.
        return m_vault->editInternetAccountLogin(std::move(id), std::move(login));
    }
    QCoro::Task<> editInternetAccountPassword(std::string id, std::string password, bool withSync) override
    {
        // The one edit here that lets the caller choose about synchronising. The edit story passes
        // false because it launches its own synchronisation after the last field.
        return m_vault->editInternetAccountPassword(std::move(id), std::move(password), withSync);
    }
    QCoro::Task<> editInternetAccountUrls(std::string id, std::vector<std::string> urls) override
    {
        return m_vault->editInternetAccountUrls(std::move(id), std::move(urls));
    }
    QCoro::Task<> editInternetAccountNote(std::string id, std::optional<std::string> note) override
    {
        m_vault->editInternetAccountNote(id, std::move(note));
        co_return;
    }
    QCoro::Task<> editInternetAccountTotp(std::string id, std::optional<TotpUrlDescriptor> totp) override
    {
        // None arrives here when the edit request no longer carries a one-time-password secret.
        // The deletion story refuses an account as long as its view shows one.
        m_vault->editInternetAccountTotp(id, std::move(totp));
        co_return;
    }
    QCoro::Task<> editSecureCodeName(std::string id, std::string name) override
    {
        m_vault->editSecureCodeName(id, std::move(name));
        co_return;
    }
    QCoro::Task<> editSecureCodeCode(std::string id, std::string code) override
    {
        // Only hands the new code over; the edit story launches the synchronisation after its last
        // field.
        m_vault->editSecureCodeCode(id, std::move(code));
        co_return;
    }
    QCoro::Task<> editSecureCodeNote(std::string id, std::optional<std::string> note) override
    {
        m_vault->editSecureCodeNote(id, std::move(note));
        co_return;
    }
    QCoro::Task<> editCreditCardTitle(std::string id, std::string value) override
    {
        m_vault->editCreditCardTitle(id, std::move(value));
        co_return;
    }
    QCoro::Task<> editCreditCardNumber(std::string id, std::string value) override
    {
        m_vault->editCreditCardNumber(id, std::move(value));
        co_return;
    }
    QCoro::Task<> editCreditCardNameOnCard(std::string id, std::string value) override
    {
        m_vault->editCreditCardNameOnCard(id, std::move(value));
        co_return;
    }
    QCoro::Task<> editCreditCardExpiryDate(std::string id, DateTime value) override
    {
        m_vault->editCreditCardExpiryDate(id, value);
        co_return;
    }
    QCoro::Task<> editCreditCardCVV(std::string id, std::optional<std::string> value) override
    {
        // None is forwarded as it is, so a card whose code was cleared in the request differs from
        // one with an empty text.
        m_vault->editCreditCardCVV(id, std::move(value));
        co_return;
    }
    QCoro::Task<> editCreditCardPostalCode(std::string id, std::string value) override
    {
        m_vault->editCreditCardPostalCode(id, std::move(value));
        co_return;
    }
    QCoro::Task<> editIbanBic(std::string id, std::string value) override
    {
        m_vault->editIbanBic(id, std::move(value));
        co_return;
    }
    QCoro::Task<> editIbanHolderName(std::string id, std::string value) override
    {
        m_vault->editIbanHolderName(id, std::move(value));
        co_return;
    }
    QCoro::Task<> editIbanNumber(std::string id, std::string value) override
    {
        // Like the card edits, the IBAN edits are followed in their story by
        // launchVaultSynchroThenRefreshState, not by the full synchronisation.
        m_vault->editIbanNumber(id, std::move(value));
        co_return;
    }
    QCoro::Task<> editIbanTitle(std::string id, std::string value) override
    {
        m_vault->editIbanTitle(id, std::move(value));
        co_return;
    }

    // The personal vault answers the failures of its shared vaults: they are not fatal to its own.
    // An edit kept on the device while its server cannot be reached is saved.
    QCoro::Task<> launchFullSynchro() override { return m_vault->launchFullSynchroAfterChange(); }
    QCoro::Task<> launchVaultSynchroThenRefreshState() override
    {
        // The two orchestrators name this operation differently. The card and IBAN edit stories
        // call it once, after their last edit.
        if constexpr (kPro) {
            return m_vault->launchProVaultSynchroThenRefreshState();
        } else {
            return m_vault->launchDeviceSynchroAfterChangeThenRefreshState();
        }
    }

    QCoro::Task<> deleteInternetAccount(std::string id) override
    {
        // The flag is true here and false in queueInternetAccountDeletion; it is what separates a
        // deletion carried through at once from one that is only queued. Secure codes follow the
        // same pattern.
        return m_vault->deleteInternetAccount(std::move(id), true);
    }
    QCoro::Task<> deleteSecureCode(std::string id) override { return m_vault->deleteSecureCode(std::move(id), true); }
    QCoro::Task<DeletionStatus> deleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) override
    {
        // The last argument is the place where queueConnectorAccountDeletion passes askPartner, so
        // this way always asks the partner. The status goes back to the caller, which picks the
        // callback from it.
        return m_vault->deleteConnectorAccount(std::move(account), false, true, true);
    }
    QCoro::Task<> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) override
    {
        // Yields no status, unlike the deletion above. The deletion story calls it only after that
        // one answered error and the user agreed.
        return m_vault->forceDeleteConnectorAccount(std::move(account));
    }
    QCoro::Task<> deleteCreditCard(std::string id) override { return m_vault->deleteCreditCard(std::move(id)); }
    QCoro::Task<> deleteIban(std::string id) override { return m_vault->deleteIban(std::move(id)); }

    QCoro::Task<> createFolder(std::string name, std::string parentID) override
    {
        // Awaited like the account creation, so that the caller sees a task without a result.
        co_await m_vault->createFolder(std::move(name), std::move(parentID));
    }
    QCoro::Task<> editFolderName(std::string id, std::string name) override
    {
        return m_vault->editFolderName(std::move(id), std::move(name));
    }
    QCoro::Task<> deleteFolder(std::string id) override
    {
        return m_vault->deleteFolder(std::move(id), true, true, true);
    }
    QCoro::Task<> moveFolder(std::string id, std::string targetFolderId) override
    {
        return m_vault->moveFolder(std::move(id), std::move(targetFolderId), true, true);
    }
    QCoro::Task<> moveInternetAccount(std::string id, std::string targetFolderId) override
    {
        // The final true is a false in queueInternetAccountMove; the moves of secure codes and
        // connector accounts differ from their queue forms in the same way.
        return m_vault->moveInternetAccount(std::move(id), std::move(targetFolderId), true);
    }
    QCoro::Task<> moveSecureCode(std::string id, std::string targetFolderId) override
    {
        return m_vault->moveSecureCode(std::move(id), std::move(targetFolderId), true);
    }
    QCoro::Task<> moveConnectorAccount(std::string id, std::string targetFolderId) override
    {
        return m_vault->moveConnectorAccount(std::move(id), std::move(targetFolderId), true);
    }
    // A professional shared vault has no display name of the user: the server knows the user.
    QCoro::Task<> makeFolderShared(std::string id, std::string name, std::optional<std::string> myName,
                                   std::string parentId) override
    {
        // The two makeFolderShared methods take different numbers of arguments, so the branch not
        // taken has to be dropped at compile time. For a personal vault a missing name becomes an
        // empty text: none gives "", and "Me" stays "Me".
        if constexpr (kPro) {
            return m_vault->makeFolderShared(std::move(id), std::move(name), std::move(parentId));
        } else {
            return m_vault->makeFolderShared(std::move(id), std::move(name), std::move(myName).value_or(""),
                                             std::move(parentId));
        }
    }
    QCoro::Task<> setupSharedVaultWithUniqueInternetAccount(std::string id, std::string parentID,
                                                            std::optional<std::string> myName) override
    {
        // The professional form is a free function that is given the orchestrator's shared
        // pointer, and the personal one is a method. Only the personal one receives the display
        // name, empty when there is none.
        if constexpr (kPro) {
            return setupProSharedVaultWithUniqueInternetAccount(m_vault, std::move(id), std::move(parentID));
        } else {
            return m_vault->setupSharedVaultWithUniqueInternetAccount(std::move(id), std::move(parentID),
                                                                      std::move(myName).value_or(""));
        }
    }
    QCoro::Task<> setupSharedVaultWithUniqueSecureCode(std::string id, std::string parentID,
                                                       std::optional<std::string> myName) override
    {
        // Same split as for a single account: the display name is left out for a professional
        // vault and defaults to an empty text for a personal one.
        if constexpr (kPro) {
            return setupProSharedVaultWithUniqueSecureCode(m_vault, std::move(id), std::move(parentID));
        } else {
            return m_vault->setupSharedVaultWithUniqueSecureCode(std::move(id), std::move(parentID),
                                                                 std::move(myName).value_or(""));
        }
    }
    QCoro::Task<> setupSharedVaultWithUniqueConnectorAccount(std::string id, std::string parentID,
                                                             std::optional<std::string> myName) override
    {
        // The connector account is named by its identifier here, whereas its deletion takes the
        // whole view.
        if constexpr (kPro) {
            return setupProSharedVaultWithUniqueConnectorAccount(m_vault, std::move(id), std::move(parentID));
        } else {
            return m_vault->setupSharedVaultWithUniqueConnectorAccount(std::move(id), std::move(parentID),
                                                                       std::move(myName).value_or(""));
        }
    }

    QCoro::Task<> restoreFolderFromTrash(std::string id, std::string targetId) override
    {
        // The target is passed on unchecked, so refusing an unsuitable one is left to the
        // orchestrator.
        return m_vault->restoreFolderFromTrash(std::move(id), std::move(targetId));
    }
    QCoro::Task<> restoreInternetAccountFromTrash(std::string id, std::string targetId) override
    {
        return m_vault->restoreInternetAccountFromTrash(std::move(id), std::move(targetId));
    }
    QCoro::Task<> restoreSecureCodeFromTrash(std::string id, std::string targetId) override
    {
        return m_vault->restoreSecureCodeFromTrash(std::move(id), std::move(targetId));
    }
    QCoro::Task<> permanentlyDeleteFolderFromTrash(std::string id) override
    {
        return m_vault->permanentlyDeleteFolderFromTrash(std::move(id));
    }
    QCoro::Task<> permanentlyDeleteInternetAccountFromTrash(std::string id) override
    {
        // Leaves the remaining arguments to the orchestrator's defaults, while
        // queueInternetAccountPurge passes false for both. A change to those defaults alters this
        // call and not the queued one.
        return m_vault->permanentlyDeleteInternetAccountFromTrash(std::move(id));
    }
    QCoro::Task<> permanentlyDeleteSecureCodeFromTrash(std::string id) override
    {
        return m_vault->permanentlyDeleteSecureCodeFromTrash(std::move(id));
    }
    QCoro::Task<> permanentlyEmptyTrash() override { return m_vault->permanentlyEmptyTrash(); }

    QCoro::Task<> queueInternetAccountDeletion(std::string id, bool withStateRebuild) override
    {
        // The state rebuild is left to the caller, so a batch of deletions can hold it back and
        // ask for it once. With three deletions, passing false, false and true rebuilds at the
        // last.
        return m_vault->deleteInternetAccount(std::move(id), false, std::nullopt, withStateRebuild);
    }
    QCoro::Task<> queueSecureCodeDeletion(std::string id, bool withStateRebuild) override
    {
        return m_vault->deleteSecureCode(std::move(id), false, std::nullopt, withStateRebuild);
    }
    QCoro::Task<> queueConnectorAccountDeletion(std::shared_ptr<const ConnectorAccountState> account, bool askPartner,
                                                bool withStateRebuild) override
    {
        // The partner's status is awaited and dropped: a caller that must act on a refusal or a
        // pending answer needs deleteConnectorAccount instead.
        co_await m_vault->deleteConnectorAccount(std::move(account), false, false, askPartner, withStateRebuild);
    }
    QCoro::Task<> queueInternetAccountMove(std::string id, std::string targetFolderId) override
    {
        return m_vault->moveInternetAccount(std::move(id), std::move(targetFolderId), false);
    }
    QCoro::Task<> queueSecureCodeMove(std::string id, std::string targetFolderId) override
    {
        return m_vault->moveSecureCode(std::move(id), std::move(targetFolderId), false);
    }
    QCoro::Task<> queueConnectorAccountMove(std::string id, std::string targetFolderId) override
    {
        return m_vault->moveConnectorAccount(std::move(id), std::move(targetFolderId), false);
    }
    QCoro::Task<> queueSharedVaultMove(std::string id, std::string targetFolderId) override
    {
        // A shared vault is moved into a folder only in this queued form; the adapter has no
        // counterpart that passes true.
        return m_vault->moveSharedVaultIntoFolder(std::move(id), std::move(targetFolderId), false);
    }
    QCoro::Task<> queueInternetAccountPurge(std::string id) override
    {
        // Both flags are false, in contrast to the direct purge above, which takes the defaults.
        return m_vault->permanentlyDeleteInternetAccountFromTrash(std::move(id), false, false);
    }
    QCoro::Task<> queueSecureCodePurge(std::string id) override
    {
        return m_vault->permanentlyDeleteSecureCodeFromTrash(std::move(id), false, false);
    }
    QCoro::Task<> launchSharedVaultSynchroOf(std::string elementId) override
    {
        // Callers know an element, not its shared vault, so the vault is worked out from the
        // element's identifier, with a different helper for each kind.
        if constexpr (kPro) {
            return m_vault->launchSharedVaultSynchro(proSharedVaultNumber(elementId));
        } else {
            return m_vault->launchSharedVaultSynchroAfterChange(ElementIDX::parentSharedVaultID(elementId));
        }
    }

    AccessLevel accessLevel(const std::string& elementId) const override { return m_vault->accessLevel(elementId); }
    std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const std::string& id) const override
    {
        return m_vault->getPasswordEditionHistory(id);
    }
    std::shared_ptr<const UnlockedVaultElements> unlockedElements() const override
    {
        // Reads the state once and tests that same pointer, so a vault that locks in between
        // cannot turn the answer into null.
        auto state = m_vault->unlockedState();
        // Callers may use the result without a null test. The price is this exception, which the
        // edit stories catch when they look for an element after a synchronisation.
        if (!state) throw VaultLockedException();
        return state;
    }

private:
    // Keeps the orchestrator alive as long as the adapter, even if the vault list lets go of it
    // meanwhile.
    std::shared_ptr<Orchestrator> m_vault;
};

// Wraps what a vault list found, or answers null. The type of the lookup's result is deduced, so
// both lists can use it.
template <typename Orchestrator, typename Found>
std::shared_ptr<CredentialVault> credentialVaultOf(Found found)
{
    auto orchestrator = std::dynamic_pointer_cast<Orchestrator>(std::move(found));
    // The cast gives null both for an index that was not found and for a vault of another type, so
    // this one test covers the two.
    if (!orchestrator) return nullptr;
    return std::make_shared<OrchestratorCredentialVault<Orchestrator>>(std::move(orchestrator));
}

std::shared_ptr<CredentialVault> currentCredentialVault()
{
    // The value is read once, so the index and the kind belong to the same vault. Each call builds
    // a new adapter, so two adapters of one vault are different objects.
    const auto current = currentVault().value();
    return current ? credentialVaultAt(current->index, current->isPro) : nullptr;
}

}  // namespace

CredentialStoryHooks& credentialStoryHooks()
{
    // Built on the first call and shared from then on. The reference returned is not const, so
    // replacing currentVault through it changes the vault that all the credential stories see.
    static CredentialStoryHooks hooks{.currentVault = currentCredentialVault};
    return hooks;
}

std::shared_ptr<CredentialVault> credentialVaultAt(std::int64_t index, bool isPro)
{
    // Personal and professional vaults sit in separate lists, so an index means something only
    // together with its kind.
    if (isPro) return credentialVaultOf<ProVaultOrchestrator>(vaultListOrchestrator().proVaults().find(index));
    return credentialVaultOf<PersoVaultOrchestrator>(vaultListOrchestrator().persoVaults().find(index));
}

std::shared_ptr<CredentialVault> requireCredentialVault()
{
    // Goes through the hook rather than straight to the current vault, so a replaced hook takes
    // effect here as well.
    auto vault = credentialStoryHooks().currentVault();
    // The stories call this inside their step, where the exception reaches the runner; called
    // outside one, it would leave the story itself.
    if (!vault) throw StateError("No current vault with element operations");
    return vault;
}

}  // namespace tessaly
