// ProVaultEventsMethods: creating and deleting the elements of a professional vault. Each change
// is one event, routed to the vault's queue or, for an identifier holding "/", to the queue of
// the shared vault it names, with identifiers inside that shared vault.
#include <charconv>
#include <string>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/events/connector_account_events.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/payment_events.h"
#include "model/events/secure_code_events.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/api/connector/connector_api.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "vaults/perso/duplicate_account.h"
#include "vaults/perso/element_routing.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

// Guard for the operations that need an unlocked vault. It asks for the session as well as the
// published state, because callers go on to use session(). Callers that ignore the result call it
// for the exception alone; those that keep it hold a snapshot that stays valid even if a newer
// state is published.
std::shared_ptr<const ProVaultStateUnlocked> ProVaultOrchestrator::requireUnlockedState() const
{
    auto state = unlockedState();
    if (!state || !m_session) throw VaultLockedException();
    return state;
}

// Finds the shared vault named by an identifier such as a folder's or an account's. Callers test
// ElementIDX::isShared first, since an identifier of the vault's own elements names no shared
// vault.
std::shared_ptr<ProSharedVaultOrchestratorInterface> ProVaultOrchestrator::routedSharedVault(std::string_view id) const
{
    const std::string number = ElementIDX::parentSharedVaultID(id);
    std::int64_t sharedVaultId = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), sharedVaultId);
    // from_chars stops at the first character that is not a digit, so success alone is not enough:
    // "12x" would give 12 with `end` on the "x". Comparing `end` with the end of the text refuses
    // it instead of routing to vault 12. An empty text or a number too large for 64 bits sets
    // `error`, and ends in the same StateError.
    auto vault = error == std::errc() && end == number.data() + number.size() ? sharedVault(sharedVaultId) : nullptr;
    if (!vault) throw StateError("Unknown shared vault " + number);
    return vault;
}

// The identifier comes from the container that will hold the new element, because a shared vault
// numbers its own elements. Taking it from the other container could give a number already used
// there.
std::string ProVaultOrchestrator::newElementIDIn(const std::string& folderId)
{
    if (ElementIDX::isShared(folderId)) return routedSharedVault(folderId)->nextElementID();
    return session().content.nextElementID();
}

// For editions called from code that cannot wait: the event is queued and this method awaits no
// synchronisation. A later synchroniseContainerOf with the same identifier sends it.
void ProVaultOrchestrator::queueRoutedNow(const std::string& id, TessalyEvent event)
{
    if (ElementIDX::isShared(id)) {
        queueInSharedVault(*routedSharedVault(id), std::move(event));
    } else {
        addEvent(std::move(event));
    }
}

QCoro::Task<> ProVaultOrchestrator::_applyAndSyncEventForSharedVault(std::int64_t sharedVaultId, TessalyEvent event,
                                                                     bool withSync)
{
    // Keeps the orchestrator alive across the suspensions below, where its last other owner may
    // let it go. The coroutines of this class that touch members after a co_await need the same
    // line.
    const auto alive = self();
    const auto vault = sharedVault(sharedVaultId);
    if (!vault) throw StateError("Unknown shared vault " + std::to_string(sharedVaultId));
    // Queued before the synchronisation starts, so the change is already in the queue if the
    // server cannot be reached.
    queueInSharedVault(*vault, std::move(event));
    if (withSync) co_await synchroniseSharedChange(sharedVaultId, 1);
}

// `id` serves only to choose the queue: a creation passes the parent folder's identifier, an
// edition or deletion the element's own. The event must already carry identifiers converted by
// idInLog. Without `withSync` the event just stays queued, which lets a caller group several
// changes before one synchronisation.
QCoro::Task<> ProVaultOrchestrator::queueRouted(std::string id, TessalyEvent event, bool withSync)
{
    const auto alive = self();
    if (ElementIDX::isShared(id)) {
        co_await _applyAndSyncEventForSharedVault(routedSharedVault(id)->id(), std::move(event), withSync);
        co_return;
    }
    addEvent(std::move(event));
    if (withSync) co_await synchroniseChange();
}

// Second half of a save made of queued editions: it adds no event and synchronises the one
// container that `id` belongs to. Editions of elements in two containers therefore need one call
// for each container.
QCoro::Task<> ProVaultOrchestrator::synchroniseContainerOf(std::string id)
{
    const auto alive = self();
    if (ElementIDX::isShared(id)) {
        // The save queued its changes there just before.
        co_await synchroniseSharedChange(routedSharedVault(id)->id());
    } else {
        co_await synchroniseChange();
    }
}

// Awaits a change, then refreshes the published state even when the change failed. The event is
// usually queued before the synchronisation that failed, so the user must still see it. The
// failure is raised again afterwards, for the caller to handle. Passing false for
// `withStateRebuild` leaves the refresh to the caller, for example after a series of deletions.
QCoro::Task<> ProVaultOrchestrator::rebuildAfter(QCoro::Task<> step, bool withStateRebuild)
{
    const auto alive = self();
    // `attempt` holds the exception as a value; a plain co_await would leave this method before
    // the rebuild.
    const Attempt<> done = co_await attempt(std::move(step));
    // A vault locked meanwhile publishes nothing more.
    if (withStateRebuild && m_session) rebuildFullState();
    done.rethrowIfFailed();
}

// Returns false, with nothing queued, when an identical account exists and `forceCreation` is not
// set. A failed synchronisation raises instead of returning, though the creation may already be
// queued.
QCoro::Task<bool> ProVaultOrchestrator::createInternetAccount(std::string login, std::string name,
                                                              std::optional<std::string> note, std::string parentID,
                                                              std::string password,
                                                              std::optional<TotpUrlDescriptor> totp,
                                                              std::vector<std::string> urls, bool forceCreation)
{
    const auto alive = self();
    const auto state = requireUnlockedState();
    if (!forceCreation) {
        // Built from the parameters before they are moved into the event further down; after those
        // moves they could no longer be compared.
        const CandidateInternetAccountState candidate{name, urls, login, password, note, totp};
        if (const auto same = findExactSameAccount(state->internetAccounts(), candidate)) {
            // The log gets the existing account's identifier and none of the fields compared,
            // which include the password.
            errorReporter().addLog("ProVaultEventsMethods.createInternetAccount: already exists with id " + same->id() +
                                   ", creation skipped");
            co_return false;
        }
    }
    const std::string elId = newElementIDIn(parentID);
    // Two forms of identifier meet here: `elId` comes straight from the container's own numbering,
    // while the parent is converted by idInLog. The routing below still needs the unconverted
    // `parentID`, as the converted one no longer tells which shared vault is meant.
    TessalyEvent event = InternetAccountCreationEvent(elId, std::move(name), std::move(urls), std::move(login),
                                                      std::move(password), std::move(note), std::move(totp),
                                                      idInLog(parentID), DateTime::now());
    co_await rebuildAfter(queueRouted(parentID, std::move(event), true));
    co_return true;
}

QCoro::Task<> ProVaultOrchestrator::createSecureCode(std::string code, std::string name,
                                                     std::optional<std::string> note, std::string parentID)
{
    const auto alive = self();
    // Must come before the identifier is requested, which reads the session when the parent is in
    // the vault itself.
    requireUnlockedState();
    const std::string elId = newElementIDIn(parentID);
    TessalyEvent event =
        SecureCodeCreationEvent(elId, std::move(name), std::move(code), idInLog(parentID), std::move(note));
    co_await rebuildAfter(queueRouted(parentID, std::move(event), true));
}

// The identifier is returned once the synchronisation has succeeded. If it fails, the exception
// reaches the caller instead, after the state was rebuilt with whatever had been queued.
QCoro::Task<std::string> ProVaultOrchestrator::createFolder(std::string name, std::string parentID)
{
    const auto alive = self();
    requireUnlockedState();
    const std::string elId = newElementIDIn(parentID);
    TessalyEvent event = FolderCreationEvent(elId, std::move(name), idInLog(parentID));
    co_await rebuildAfter(queueRouted(parentID, std::move(event), true));
    co_return elId;
}

QCoro::Task<> ProVaultOrchestrator::createConnectorAccount(std::vector<boost::json::object> accountData,
                                                           std::string login, std::string name, std::string password,
                                                           std::string url)
{
    const auto alive = self();
    requireUnlockedState();
    // Takes no parent: a connector account starts in the root folder of the vault itself, so its
    // identifier comes from the session and the event goes to the vault's own queue without
    // routing.
    addEvent(ConnectorAccountCreationEvent(session().content.nextElementID(), std::move(name), std::move(url),
                                           std::move(login), std::move(password), std::nullopt,
                                           std::string(ElementIDX::rootFolderID), DateTime::now(),
                                           std::move(accountData)));
    co_await rebuildAfter(synchroniseChange());
}

QCoro::Task<> ProVaultOrchestrator::createCreditCard(std::string cardNumber, std::string cardTitle,
                                                     std::optional<std::string> cvv, DateTime expiryDate,
                                                     std::string nameOnCard, std::string postalCode)
{
    const auto alive = self();
    requireUnlockedState();
    // Cards have no parent folder, so nothing here is routed to a shared vault. The event is
    // queued first, and synchroniseChange then has something to send.
    addEvent(CreditCardCreationEvent(session().content.nextElementID(), std::move(cardTitle), std::move(cardNumber),
                                     std::move(nameOnCard), expiryDate, std::move(postalCode), std::move(cvv)));
    co_await rebuildAfter(synchroniseChange());
}

QCoro::Task<> ProVaultOrchestrator::createIban(std::string bic, std::string holderName, std::string ibanNumber,
                                               std::string ibanTitle)
{
    const auto alive = self();
    requireUnlockedState();
    addEvent(IbanCreationEvent(session().content.nextElementID(), std::move(ibanTitle), std::move(ibanNumber),
                               std::move(bic), std::move(holderName)));
    co_await rebuildAfter(synchroniseChange());
}

// --- Queued editions ---

void ProVaultOrchestrator::editInternetAccountName(const std::string& id, std::string name)
{
    // The identifier is used in both forms: whole, to choose the queue, and converted by idInLog
    // inside the event. Swapping them would send a shared element's change to the wrong queue. The
    // other routed editions below follow the same pattern.
    queueRoutedNow(id, InternetAccountNameEditionEvent(idInLog(id), std::move(name), DateTime::now()));
}

void ProVaultOrchestrator::editInternetAccountNote(const std::string& id, std::optional<std::string> note)
{
    queueRoutedNow(id, InternetAccountNoteEditionEvent(idInLog(id), std::move(note), DateTime::now()));
}

void ProVaultOrchestrator::editInternetAccountTotp(const std::string& id, std::optional<TotpUrlDescriptor> totp)
{
    queueRoutedNow(id, InternetAccountTotpEditionEvent(idInLog(id), std::move(totp), DateTime::now()));
}

void ProVaultOrchestrator::editSecureCodeName(const std::string& id, std::string name)
{
    queueRoutedNow(id, SecureCodeNameEditionEvent(idInLog(id), std::move(name), DateTime::now()));
}

void ProVaultOrchestrator::editSecureCodeCode(const std::string& id, std::string code)
{
    queueRoutedNow(id, SecureCodeCodeEditionEvent(idInLog(id), std::move(code), DateTime::now()));
}

void ProVaultOrchestrator::editSecureCodeNote(const std::string& id, std::optional<std::string> note)
{
    queueRoutedNow(id, SecureCodeNoteEditionEvent(idInLog(id), std::move(note), DateTime::now()));
}

void ProVaultOrchestrator::editConnectorAccountName(const std::string& id, std::string name)
{
    queueRoutedNow(id, ConnectorAccountNameEditionEvent(idInLog(id), std::move(name), DateTime::now()));
}

void ProVaultOrchestrator::editConnectorAccountNote(const std::string& id, std::optional<std::string> note)
{
    queueRoutedNow(id, ConnectorAccountNoteEditionEvent(idInLog(id), std::move(note), DateTime::now()));
}

void ProVaultOrchestrator::editConnectorAccountData(const std::string& id, std::vector<boost::json::object> accountData)
{
    // The event carries the complete list, not a difference, so the caller must pass the entries
    // to keep as well as the changed ones.
    queueRoutedNow(id, ConnectorAccountDataEditionEvent(idInLog(id), std::move(accountData), DateTime::now()));
}

void ProVaultOrchestrator::editCreditCardTitle(const std::string& id, std::string value)
{
    // Checked before the event is built, so a locked vault raises VaultLockedException and queues
    // nothing. The identifier goes into the event as it is, because card editions are not routed.
    requireUnlockedState();
    addEvent(CreditCardTitleEditionEvent(id, std::move(value), DateTime::now()));
}

void ProVaultOrchestrator::editCreditCardNumber(const std::string& id, std::string value)
{
    requireUnlockedState();
    addEvent(CreditCardNumberEditionEvent(id, std::move(value), DateTime::now()));
}

void ProVaultOrchestrator::editCreditCardNameOnCard(const std::string& id, std::string value)
{
    requireUnlockedState();
    addEvent(CreditCardNameOnCardEditionEvent(id, std::move(value), DateTime::now()));
}

void ProVaultOrchestrator::editCreditCardCVV(const std::string& id, std::optional<std::string> value)
{
    requireUnlockedState();
    // This event takes the time before the value, unlike the other card editions.
    addEvent(CreditCardCvvEditionEvent(id, DateTime::now(), std::move(value)));
}

void ProVaultOrchestrator::editCreditCardPostalCode(const std::string& id, std::string value)
{
    requireUnlockedState();
    addEvent(CreditCardPostalCodeEditionEvent(id, std::move(value), DateTime::now()));
}

void ProVaultOrchestrator::editCreditCardExpiryDate(const std::string& id, DateTime value)
{
    requireUnlockedState();
    // Both arguments are DateTime values: the expiry date first, the time of the edition second.
    // Exchanging them would still compile.
    addEvent(CreditCardExpiryDateEditionEvent(id, value, DateTime::now()));
}

void ProVaultOrchestrator::editIbanTitle(const std::string& id, std::string value)
{
    // IBAN editions go to the vault's own queue with the identifier unchanged, like those of
    // cards.
    addEvent(IbanTitleEditionEvent(id, std::move(value), DateTime::now()));
}

void ProVaultOrchestrator::editIbanNumber(const std::string& id, std::string value)
{
    addEvent(IbanNumberEditionEvent(id, std::move(value), DateTime::now()));
}

void ProVaultOrchestrator::editIbanHolderName(const std::string& id, std::string value)
{
    addEvent(IbanHolderNameEditionEvent(id, std::move(value), DateTime::now()));
}

void ProVaultOrchestrator::editIbanBic(const std::string& id, std::string value)
{
    addEvent(IbanBicEditionEvent(id, std::move(value), DateTime::now()));
}

// --- Editions synchronised on request ---

QCoro::Task<> ProVaultOrchestrator::editInternetAccountLogin(std::string id, std::string login, bool withSync)
{
    const auto alive = self();
    TessalyEvent event = InternetAccountLoginEditionEvent(idInLog(id), std::move(login), DateTime::now());
    // With `withSync` false the change is queued and nothing is rebuilt here, which leaves both
    // the synchronisation and the refresh to the caller. The password and URL editions below work
    // the same way.
    co_await queueRouted(id, std::move(event), withSync);
    if (withSync) rebuildFullState();
}

QCoro::Task<> ProVaultOrchestrator::editInternetAccountPassword(std::string id, std::string password, bool withSync)
{
    const auto alive = self();
    TessalyEvent event = InternetAccountPasswordEditionEvent(idInLog(id), std::move(password), DateTime::now());
    co_await queueRouted(id, std::move(event), withSync);
    if (withSync) rebuildFullState();
}

QCoro::Task<> ProVaultOrchestrator::editInternetAccountUrls(std::string id, std::vector<std::string> urls,
                                                            bool withSync)
{
    const auto alive = self();
    TessalyEvent event = InternetAccountUrlsEditionEvent(idInLog(id), std::move(urls), DateTime::now());
    co_await queueRouted(id, std::move(event), withSync);
    if (withSync) rebuildFullState();
}

QCoro::Task<> ProVaultOrchestrator::addInternetAccountUrl(std::string id, std::string url)
{
    const auto alive = self();
    const auto state = unlockedState();
    // An empty URL or a locked vault ends the call quietly instead of raising, so the caller
    // cannot tell from the result that nothing was added.
    if (url.empty() || !state || !m_session) co_return;
    const auto account = findView(state->internetAccounts(), id);
    // A URL edition replaces the list, so the new one is added to a copy of the present ones: an
    // account with two URLs sends an event with three.
    std::vector<std::string> urls = account->urls();
    urls.push_back(std::move(url));
    co_await editInternetAccountUrls(std::move(id), std::move(urls), true);
}

QCoro::Task<> ProVaultOrchestrator::editFolderName(std::string id, std::string name)
{
    const auto alive = self();
    requireUnlockedState();
    // Both tests are needed: the vault's own root also has the root identifier but is not shared,
    // and other folders inside a shared vault are renamed by an ordinary event.
    if (ElementIDX::isShared(id) && idInLog(id) == ElementIDX::rootFolderID) {
        // The root of a shared vault is the shared vault itself.
        const auto renameSharedVault = proVaultOrchestrationHooks().renameSharedVault;
        if (!renameSharedVault) throw StateError("No shared vault renaming is installed");
        // The renaming goes through the installed hook instead of an event in the shared vault's
        // queue, but it is still wrapped, so the state is refreshed and a failure raised as for
        // other folders.
        co_await rebuildAfter(renameSharedVault(self(), routedSharedVault(id)->id(), std::move(name)));
        co_return;
    }
    TessalyEvent event = FolderEditionEvent(idInLog(id), std::move(name), DateTime::now());
    co_await rebuildAfter(queueRouted(id, std::move(event), true));
}

QCoro::Task<> ProVaultOrchestrator::deleteInternetAccount(std::string id, bool withSync,
                                                          std::optional<DateTime> deletedAt, bool withStateRebuild)
{
    const auto alive = self();
    requireUnlockedState();
    // A caller can give the time of the deletion, for instance to use one time for several
    // elements; otherwise the present time is taken.
    TessalyEvent event = InternetAccountDeletionEvent(idInLog(id), deletedAt.value_or(DateTime::now()));
    co_await rebuildAfter(queueRouted(id, std::move(event), withSync), withStateRebuild);
}

QCoro::Task<> ProVaultOrchestrator::deleteSecureCode(std::string id, bool withSync, std::optional<DateTime> deletedAt,
                                                     bool withStateRebuild)
{
    const auto alive = self();
    requireUnlockedState();
    TessalyEvent event = SecureCodeDeletionEvent(idInLog(id), deletedAt.value_or(DateTime::now()));
    co_await rebuildAfter(queueRouted(id, std::move(event), withSync), withStateRebuild);
}

// Deletes a connector account, on request at the partner first. The local deletion is queued only
// if the partner answers `done`; with any other answer the account stays, moved to the root folder
// if asked, and that answer is returned. An exception from the partner call or the synchronisation
// is raised after the rebuild, in place of a status.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<DeletionStatus> ProVaultOrchestrator::deleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account, bool moveToRootIfNotDeleted, bool withSync,
    bool withRemoteDeletion, bool withStateRebuild)
{
    const auto alive = self();
    requireUnlockedState();
    DeletionStatus status = DeletionStatus::canceled;
    // The lambda captures nothing and receives what it needs as parameters, because a coroutine
    // keeps its parameters in its own frame but reads captures from the lambda object. `status`
    // points to the local variable above, which stays valid because this method awaits the steps
    // before it returns.
    auto steps = [](ProVaultOrchestrator* vault, std::shared_ptr<const ConnectorAccountState> account,
                    bool moveToRoot, bool withSync, bool withRemoteDeletion, bool rebuild,
                    DeletionStatus* status) -> QCoro::Task<> {
        if (withRemoteDeletion) {
            // A partner that did not recognise the user answers an error: the account stays.
            *status = co_await connector_api::deleteAccountAndData(account->url(), account->login(),
                                                                   account->password());
            if (*status != DeletionStatus::done) {
                // The move takes the same synchronisation and rebuild choices as the deletion it
                // replaces.
                if (moveToRoot) {
                    co_await vault->moveConnectorAccount(account->id(), std::string(ElementIDX::rootFolderID),
                                                         withSync, rebuild);
                }
                co_return;
            }
        }
        co_await vault->queueRouted(account->id(), ConnectorAccountDeletionEvent(idInLog(account->id())), withSync);
    };
    co_await rebuildAfter(steps(this, std::move(account), moveToRootIfNotDeleted, withSync, withRemoteDeletion,
                                withStateRebuild, &status),
                          withStateRebuild);
    co_return status;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> ProVaultOrchestrator::forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account)
{
    const auto alive = self();
    requireUnlockedState();
    // Skips the partner altogether: only the vault's record is removed, so this also works for an
    // account whose partner refuses the deletion. Anything the partner holds is left as it is.
    TessalyEvent event = ConnectorAccountDeletionEvent(idInLog(account->id()));
    co_await rebuildAfter(queueRouted(account->id(), std::move(event), true));
}

QCoro::Task<> ProVaultOrchestrator::deleteCreditCard(std::string id)
{
    const auto alive = self();
    requireUnlockedState();
    // Unlike the account deletions, this offers no choice of synchronisation or rebuild: both
    // follow at once, so deleting several cards synchronises once per card.
    addEvent(CreditCardDeletionEvent(std::move(id)));
    co_await rebuildAfter(synchroniseChange());
}

QCoro::Task<> ProVaultOrchestrator::deleteIban(std::string id)
{
    const auto alive = self();
    requireUnlockedState();
    // The identifier can be moved into the event because no routing needs it afterwards.
    addEvent(IbanDeletionEvent(std::move(id)));
    co_await rebuildAfter(synchroniseChange());
}

}  // namespace tessaly
