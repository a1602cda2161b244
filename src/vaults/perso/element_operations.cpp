// PersoEventMethods: creating, editing and deleting the elements of a personal vault. An
// identifier holding "/" names an element (or, for a creation, a parent) of one of its shared
// vaults: the event then goes to that shared vault's log with identifiers inside it.
#include <algorithm>
#include <string>
#include <utility>

#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/events/connector_account_events.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/payment_events.h"
#include "model/events/secure_code_events.h"
#include "model/events/shared_vault_events.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/views/payment_formatting.h"
#include "platform/api/connector/connector_api.h"
#include "platform/async/attempt.h"
#include "vaults/perso/duplicate_account.h"
#include "vaults/perso/element_routing.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

std::vector<std::string> withoutEmptyAddresses(std::vector<std::string> urls)
{
    std::erase(urls, std::string("https://"));
    return urls;
}

}  // namespace

// Wants both the state and the session, since the session holds the queue that the operations
// write to. Many callers ignore the result and call this only to stop with VaultLockedException
// before they queue anything.
std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultOrchestrator::requireUnlockedState() const
{
    auto state = unlockedState();
    if (!state || !m_session) throw VaultLockedException();
    return state;
}

// Asks for the session alone and throws StateError, not VaultLockedException, without one. The
// reference points into m_session, so fetch it again after a suspension instead of keeping it: the
// vault may be locked meanwhile.
PersoVaultOrchestrator::UnlockedSession& PersoVaultOrchestrator::sessionForEdition()
{
    if (!m_session) throw StateError("The vault holds no content to edit");
    return *m_session;
}

// Replays the stored log, the personal queue and the events of each shared vault into a new state
// at each call, so personal events still waiting in the queue are counted. The result is only
// returned; nothing is stored here.
std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultOrchestrator::contentState() const
{
    std::vector<PersoSharedVaultLog> sharedVaultLogs;
    for (const auto& [key, sharedVault] : session().sharedVaults) {
        sharedVaultLogs.push_back({key, sharedVault->allSharedVaultEvents()});
    }
    const RawPersoVaultContent& content = session().content;
    return PersoVaultStateUnlocked::initWithEvents(content.eventList, content.eventQueue, sharedVaultLogs);
}

// Waits for the step, rebuilds the state whether the step succeeded or failed, and only then
// rethrows its failure. A step may have queued its event before its synchronisation failed;
// rethrowing first would leave that change out of the state.
QCoro::Task<> PersoVaultOrchestrator::rebuildAfter(QCoro::Task<> step, bool withStateRebuild)
{
    // Held in the coroutine frame until the end, because the code after the suspension still uses
    // members.
    const auto alive = keepAlive();
    const Attempt<> done = co_await attempt(std::move(step));
    // A vault locked meanwhile publishes nothing more.
    if (withStateRebuild && m_session) _rebuildFullState();
    done.rethrowIfFailed();
}

// Adds an event without suspending, synchronising or rebuilding. The full id only selects the log;
// the event must already carry the identifier used inside that log, which callers get from
// idInLog. An unknown shared vault throws before anything is queued.
void PersoVaultOrchestrator::queueRoutedNow(const std::string& id, TessalyEvent event)
{
    UnlockedSession& unlocked = sessionForEdition();
    if (!ElementIDX::isShared(id)) {
        unlocked.content.eventQueue.push_back(std::move(event));
        return;
    }
    const std::string key = ElementIDX::parentSharedVaultID(id);
    const auto sharedVault = unlocked.sharedVaults.find(key);
    if (!sharedVault) throw StateError("Unknown shared vault " + key);
    sharedVault->addEvent(std::move(event));
}

// The awaitable counterpart of queueRoutedNow, with an optional synchronisation. The id is taken
// by value because it is needed again after the suspension. The state is not rebuilt here: callers
// do that themselves or go through rebuildAfter.
QCoro::Task<> PersoVaultOrchestrator::queueRouted(std::string id, TessalyEvent event, bool withSync)
{
    const auto alive = keepAlive();
    if (ElementIDX::isShared(id)) {
        co_await _applySharedEvent(ElementIDX::parentSharedVaultID(id), std::move(event), false);
    } else {
        sessionForEdition().content.eventQueue.push_back(std::move(event));
    }
    // Comes after the event has been handed over, so the synchronisation starts with the change
    // already in place.
    if (withSync) co_await synchroniseContainerOf(std::move(id));
}

// Takes the new identifier from the log that will hold the element: the personal counter, or the
// shared vault's own one when the parent lies in a shared vault. An unknown shared vault throws
// before an identifier is used up.
std::string PersoVaultOrchestrator::newElementIDIn(const std::string& folderId)
{
    if (!ElementIDX::isShared(folderId)) return _nextElementID();
    const std::string key = ElementIDX::parentSharedVaultID(folderId);
    const auto sharedVault = session().sharedVaults.find(key);
    if (!sharedVault) throw StateError("Unknown shared vault " + key);
    return sharedVault->nextSharedElementID();
}

// Joins the device index and a counter raised before use: on device 3 with lastElementIndex 7, 8
// is stored and "3_8" returned. The device part keeps two devices from producing the same
// identifier while apart. The counter is not lowered if the creation fails later, so gaps can
// occur.
std::string PersoVaultOrchestrator::_nextElementID()
{
    RawPersoVaultContent& vault = content();
    // Read and replaced without a suspension: two operations never share an identifier.
    PersoVaultMetadata metadata = vault.metadata;
    metadata.lastElementIndex += 1;
    vault.metadata = metadata;
    return std::to_string(metadata.currentDeviceIndex) + "_" + std::to_string(metadata.lastElementIndex);
}

// Returns false, with nothing queued and no identifier used, when an identical account exists and
// forceCreation is not set. A failed step is reported by an exception, not by false.
QCoro::Task<bool> PersoVaultOrchestrator::createInternetAccount(std::string login, std::string name,
                                                                std::optional<std::string> note, std::string parentID,
                                                                std::string password,
                                                                std::optional<TotpUrlDescriptor> totp,
                                                                std::vector<std::string> urls, bool forceCreation)
{
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    // Copies the fields, because the parameters themselves are moved into the event further down.
    const CandidateInternetAccountState candidate{name, urls, login, password, note, totp};
    // The parent folder plays no part in the comparison: the same account in another folder also
    // counts as a duplicate.
    if (!forceCreation && findExactSameAccount(state->internetAccounts(), candidate)) co_return false;

    const std::string elId = newElementIDIn(parentID);
    // The event names the parent as its log knows it, while the routing below still needs the full
    // parentID, which is why that one is not moved.
    TessalyEvent event = InternetAccountCreationEvent(elId, std::move(name), std::move(urls), std::move(login),
                                                      std::move(password), std::move(note), std::move(totp),
                                                      idInLog(parentID), DateTime::now());
    // A QCoro task starts running when it is created, so this line already executes queueRouted up
    // to its first suspension; rebuildAfter waits for the rest.
    auto step = queueRouted(parentID, std::move(event), true);
    co_await rebuildAfter(std::move(step));
    co_return true;
}

// Works like createInternetAccount but makes no search for an identical code, so the same call
// twice creates two codes.
QCoro::Task<> PersoVaultOrchestrator::createSecureCode(std::string code, std::string name,
                                                       std::optional<std::string> note, std::string parentID)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    const std::string elId = newElementIDIn(parentID);
    TessalyEvent event = SecureCodeCreationEvent(elId, std::move(name), std::move(code), idInLog(parentID),
                                                 std::move(note));
    auto step = queueRouted(parentID, std::move(event), true);
    co_await rebuildAfter(std::move(step));
}

// Returns the identifier written into the creation event. If the step fails, the exception leaves
// before co_return and the caller gets no identifier, even though the event may already be queued.
QCoro::Task<std::string> PersoVaultOrchestrator::createFolder(std::string name, std::string parentID)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    const std::string elId = newElementIDIn(parentID);
    TessalyEvent event = FolderCreationEvent(elId, std::move(name), idInLog(parentID));
    auto step = queueRouted(parentID, std::move(event), true);
    co_await rebuildAfter(std::move(step));
    co_return elId;
}

QCoro::Task<> PersoVaultOrchestrator::createConnectorAccount(std::vector<boost::json::object> accountData,
                                                             std::string login, std::string name,
                                                             std::string password, std::string url)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // A connector account starts in the root folder with an identifier from the personal counter,
    // so there is no parent to translate with idInLog. Its note starts out absent.
    TessalyEvent event =
        ConnectorAccountCreationEvent(_nextElementID(), std::move(name), std::move(url), std::move(login),
                                      std::move(password), std::nullopt, std::string(ElementIDX::rootFolderID),
                                      DateTime::now(), std::move(accountData));
    auto step = queueRouted(std::string(ElementIDX::rootFolderID), std::move(event), true);
    co_await rebuildAfter(std::move(step));
}

QCoro::Task<> PersoVaultOrchestrator::createCreditCard(std::string cardNumber, std::string cardTitle,
                                                       std::optional<std::string> cvv, DateTime expiryDate,
                                                       std::string nameOnCard, std::string postalCode)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // Cards have no parent folder and never belong to a shared vault, so the event skips the
    // routing. The number is reduced to its digits first: "4111 1111" is queued as "41111111".
    addEvent(CreditCardCreationEvent(_nextElementID(), std::move(cardTitle), removeNonNumericCharacters(cardNumber),
                                     std::move(nameOnCard), expiryDate, std::move(postalCode), std::move(cvv)));
    co_await launchDeviceSynchroAfterChangeThenRefreshState();
}

QCoro::Task<> PersoVaultOrchestrator::createIban(std::string bic, std::string holderName, std::string ibanNumber,
                                                 std::string ibanTitle)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // The number and the BIC are queued as given, without a format check at this point.
    addEvent(IbanCreationEvent(_nextElementID(), std::move(ibanTitle), std::move(ibanNumber), std::move(bic),
                               std::move(holderName)));
    co_await launchDeviceSynchroAfterChangeThenRefreshState();
}

// --- Queued editions ---

void PersoVaultOrchestrator::editInternetAccountName(const std::string& id, std::string name)
{
    // This edition and the similar ones below only queue: they request neither a synchronisation
    // nor a rebuild. The full id picks the log and idInLog(id) names the element inside it, so the
    // two must not be swapped.
    queueRoutedNow(id, InternetAccountNameEditionEvent(idInLog(id), std::move(name), DateTime::now()));
}

void PersoVaultOrchestrator::editInternetAccountNote(const std::string& id, std::optional<std::string> note)
{
    // An absent note is queued as an edition of its own, not skipped; the TOTP and the other notes
    // are handled likewise.
    queueRoutedNow(id, InternetAccountNoteEditionEvent(idInLog(id), std::move(note), DateTime::now()));
}

void PersoVaultOrchestrator::editInternetAccountTotp(const std::string& id, std::optional<TotpUrlDescriptor> totp)
{
    queueRoutedNow(id, InternetAccountTotpEditionEvent(idInLog(id), std::move(totp), DateTime::now()));
}

void PersoVaultOrchestrator::editSecureCodeName(const std::string& id, std::string name)
{
    queueRoutedNow(id, SecureCodeNameEditionEvent(idInLog(id), std::move(name), DateTime::now()));
}

void PersoVaultOrchestrator::editSecureCodeCode(const std::string& id, std::string code)
{
    queueRoutedNow(id, SecureCodeCodeEditionEvent(idInLog(id), std::move(code), DateTime::now()));
}

void PersoVaultOrchestrator::editSecureCodeNote(const std::string& id, std::optional<std::string> note)
{
    queueRoutedNow(id, SecureCodeNoteEditionEvent(idInLog(id), std::move(note), DateTime::now()));
}

void PersoVaultOrchestrator::editConnectorAccountName(const std::string& id, std::string name)
{
    queueRoutedNow(id, ConnectorAccountNameEditionEvent(idInLog(id), std::move(name), DateTime::now()));
}

void PersoVaultOrchestrator::editConnectorAccountNote(const std::string& id, std::optional<std::string> note)
{
    queueRoutedNow(id, ConnectorAccountNoteEditionEvent(idInLog(id), std::move(note), DateTime::now()));
}

void PersoVaultOrchestrator::editConnectorAccountData(const std::string& id,
                                                      std::vector<boost::json::object> accountData)
{
    queueRoutedNow(id, ConnectorAccountDataEditionEvent(idInLog(id), std::move(accountData), DateTime::now()));
}

// Cards and IBANs live only in the personal log.
void PersoVaultOrchestrator::editCreditCardTitle(const std::string& id, std::string value)
{
    // Called for its check alone: without an unlocked vault it throws VaultLockedException before
    // the event is added. The other card editions do the same.
    requireUnlockedState();
    addEvent(CreditCardTitleEditionEvent(id, std::move(value), DateTime::now()));
}

void PersoVaultOrchestrator::editCreditCardNumber(const std::string& id, std::string value)
{
    requireUnlockedState();
    addEvent(CreditCardNumberEditionEvent(id, std::move(value), DateTime::now()));
}

void PersoVaultOrchestrator::editCreditCardNameOnCard(const std::string& id, std::string value)
{
    requireUnlockedState();
    addEvent(CreditCardNameOnCardEditionEvent(id, std::move(value), DateTime::now()));
}

void PersoVaultOrchestrator::editCreditCardCVV(const std::string& id, std::optional<std::string> value)
{
    requireUnlockedState();
    // This event takes its date before the optional value, whereas the other card editions pass
    // the value first.
    addEvent(CreditCardCvvEditionEvent(id, DateTime::now(), std::move(value)));
}

void PersoVaultOrchestrator::editCreditCardPostalCode(const std::string& id, std::string value)
{
    requireUnlockedState();
    addEvent(CreditCardPostalCodeEditionEvent(id, std::move(value), DateTime::now()));
}

void PersoVaultOrchestrator::editCreditCardExpiryDate(const std::string& id, DateTime value)
{
    requireUnlockedState();
    // Both arguments after the id are DateTime, so swapping them would still compile: the card's
    // expiry date comes first, the moment of the edition second.
    addEvent(CreditCardExpiryDateEditionEvent(id, value, DateTime::now()));
}

void PersoVaultOrchestrator::editIbanTitle(const std::string& id, std::string value)
{
    // The IBAN editions write straight to the personal queue and need only the session, so a vault
    // without one throws StateError here, where the card editions throw VaultLockedException.
    sessionForEdition().content.eventQueue.push_back(IbanTitleEditionEvent(id, std::move(value), DateTime::now()));
}

void PersoVaultOrchestrator::editIbanNumber(const std::string& id, std::string value)
{
    sessionForEdition().content.eventQueue.push_back(IbanNumberEditionEvent(id, std::move(value), DateTime::now()));
}

void PersoVaultOrchestrator::editIbanHolderName(const std::string& id, std::string value)
{
    sessionForEdition().content.eventQueue.push_back(
        IbanHolderNameEditionEvent(id, std::move(value), DateTime::now()));
}

void PersoVaultOrchestrator::editIbanBic(const std::string& id, std::string value)
{
    sessionForEdition().content.eventQueue.push_back(IbanBicEditionEvent(id, std::move(value), DateTime::now()));
}

// --- Editions that may synchronise ---

QCoro::Task<> PersoVaultOrchestrator::editInternetAccountLogin(std::string id, std::string login, bool withSync)
{
    // With withSync false the login, password and URL editions hand over their event and leave the
    // state as it is, so a caller can group several edits and let the last one synchronise and
    // rebuild.
    const auto alive = keepAlive();
    TessalyEvent event = InternetAccountLoginEditionEvent(idInLog(id), std::move(login), DateTime::now());
    co_await queueRouted(id, std::move(event), withSync);
    if (withSync) _rebuildFullState();
}

QCoro::Task<> PersoVaultOrchestrator::editInternetAccountPassword(std::string id, std::string password, bool withSync)
{
    const auto alive = keepAlive();
    TessalyEvent event = InternetAccountPasswordEditionEvent(idInLog(id), std::move(password), DateTime::now());
    co_await queueRouted(id, std::move(event), withSync);
    if (withSync) _rebuildFullState();
}

QCoro::Task<> PersoVaultOrchestrator::editInternetAccountUrls(std::string id, std::vector<std::string> urls,
                                                              bool withSync)
{
    const auto alive = keepAlive();
    // The bare scheme entries are removed before the event is built, so this edition never writes
    // them to the log.
    TessalyEvent event =
        InternetAccountUrlsEditionEvent(idInLog(id), withoutEmptyAddresses(std::move(urls)), DateTime::now());
    co_await queueRouted(id, std::move(event), withSync);
    if (withSync) _rebuildFullState();
}

QCoro::Task<> PersoVaultOrchestrator::editFolderName(std::string id, std::string name)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // The root folder inside a shared vault stands for the shared vault itself, so renaming it
    // must rename the vault and not a folder.
    const bool sharedVaultRoot =
        ElementIDX::isShared(id) && ElementIDX::elementIDInSharedVault(id) == ElementIDX::rootFolderID;
    // The vault's name event carries neither identifier nor date, as its log belongs to one vault
    // only. Both branches are wrapped in TessalyEvent because the conditional needs a common type.
    TessalyEvent event = sharedVaultRoot ? TessalyEvent(SharedVaultNameEditionEvent(std::move(name)))
                                         : TessalyEvent(FolderEditionEvent(idInLog(id), std::move(name), DateTime::now()));
    auto step = queueRouted(id, std::move(event), true);
    co_await rebuildAfter(std::move(step));
}

QCoro::Task<> PersoVaultOrchestrator::addInternetAccountUrl(std::string id, std::string url)
{
    const auto alive = keepAlive();
    const auto state = unlockedState();
    // An empty URL or a locked vault ends the call quietly, unlike most operations here, while an
    // unknown id throws just below.
    if (url.empty() || !state || !m_session) co_return;
    const auto& accounts = state->internetAccounts();
    const auto account = std::find_if(accounts.begin(), accounts.end(), [&id](const auto& a) { return a->id() == id; });
    if (account == accounts.end()) throw StateError("No internet account " + id);
    // The edition event carries a full list of URLs, so the existing ones are copied and sent
    // along: {a} plus b queues {a, b}. Sending b alone would leave a out of the event.
    std::vector<std::string> urls = (*account)->urls();
    urls.push_back(std::move(url));
    co_await editInternetAccountUrls(std::move(id), std::move(urls), true);
}

// --- Deletions ---

QCoro::Task<> PersoVaultOrchestrator::deleteInternetAccount(std::string id, bool withSync,
                                                            std::optional<DateTime> deletedAt, bool withStateRebuild)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // A time supplied by the caller is recorded as the moment of deletion; otherwise the current
    // time is used.
    TessalyEvent event = InternetAccountDeletionEvent(idInLog(id), deletedAt.value_or(DateTime::now()));
    auto step = queueRouted(id, std::move(event), withSync);
    // The two flags are independent: with both false the deletion is only handed to its log, and a
    // later operation has to synchronise and rebuild.
    co_await rebuildAfter(std::move(step), withStateRebuild);
}

QCoro::Task<> PersoVaultOrchestrator::deleteSecureCode(std::string id, bool withSync, std::optional<DateTime> deletedAt,
                                                       bool withStateRebuild)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // The same routing as for accounts applies: a code inside a shared vault is deleted in that
    // vault's log, under its identifier there.
    TessalyEvent event = SecureCodeDeletionEvent(idInLog(id), deletedAt.value_or(DateTime::now()));
    auto step = queueRouted(id, std::move(event), withSync);
    co_await rebuildAfter(std::move(step), withStateRebuild);
}

QCoro::Task<DeletionStatus> PersoVaultOrchestrator::deleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account, bool moveToRootIfNotDeleted, bool withSync,
    bool withRemoteDeletion, bool withStateRebuild)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    DeletionStatus status = DeletionStatus::canceled;
    // The steps write the outcome through a pointer to this frame's local variable. That holds
    // because this coroutine awaits them before it returns; starting them without waiting would
    // leave the pointer dangling.
    auto steps = deleteConnectorAccountSteps(std::move(account), moveToRootIfNotDeleted, withSync, withRemoteDeletion,
                                             withStateRebuild, &status);
    // One rebuild covers each way the steps can end: deleted, moved to the root, left in place or
    // failed.
    co_await rebuildAfter(std::move(steps), withStateRebuild);
    co_return status;
}

// Deletes the remote account first and queues the local deletion only once that is done. The
// address, login and password thus stay in the vault while the remote account may still exist,
// ready for another attempt. An exception from the remote call leaves the entry in place as well.
QCoro::Task<> PersoVaultOrchestrator::deleteConnectorAccountSteps(std::shared_ptr<const ConnectorAccountState> account,
                                                                  bool moveToRootIfNotDeleted, bool withSync,
                                                                  bool withRemoteDeletion, bool withStateRebuild,
                                                                  DeletionStatus* status)
{
    if (withRemoteDeletion) {
        *status = co_await connector_api::deleteAccountAndData(account->url(), account->login(), account->password());
        // Each outcome other than done keeps the entry: it is moved to the root folder when the
        // caller asked for that, else left where it is, and no deletion event is queued.
        if (*status != DeletionStatus::done) {
            if (moveToRootIfNotDeleted) {
                // The move rebuilds on its own when asked; the caller's rebuild follows anyway.
                co_await moveConnectorAccount(account->id(), std::string(ElementIDX::rootFolderID), withSync,
                                              withStateRebuild);
            }
            co_return;
        }
    }
    // Reached after a completed remote deletion or when none was requested. Unlike the deletions
    // of accounts and codes, this event carries no date.
    TessalyEvent event = ConnectorAccountDeletionEvent(idInLog(account->id()));
    co_await queueRouted(account->id(), std::move(event), withSync);
}

// Removes the vault's entry without contacting the connector's service, so the remote account is
// not touched. It has no flags: it synchronises and rebuilds each time.
QCoro::Task<> PersoVaultOrchestrator::forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    TessalyEvent event = ConnectorAccountDeletionEvent(idInLog(account->id()));
    auto step = queueRouted(account->id(), std::move(event), true);
    co_await rebuildAfter(std::move(step));
}

QCoro::Task<> PersoVaultOrchestrator::deleteCreditCard(std::string id)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // The id goes into the event unchanged, since a card's identifier is already the one used in
    // the personal log.
    addEvent(CreditCardDeletionEvent(std::move(id)));
    co_await launchDeviceSynchroAfterChangeThenRefreshState();
}

QCoro::Task<> PersoVaultOrchestrator::deleteIban(std::string id)
{
    const auto alive = keepAlive();
    requireUnlockedState();
    // Like a card, an IBAN is deleted in the personal log directly, and its event holds only the
    // id.
    addEvent(IbanDeletionEvent(std::move(id)));
    co_await launchDeviceSynchroAfterChangeThenRefreshState();
}

}  // namespace tessaly
