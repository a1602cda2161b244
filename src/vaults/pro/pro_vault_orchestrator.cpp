// The orchestrator's fields, the first content, the state rebuild, the password map, access
// levels, locking and the forwarded queries.
#include "vaults/pro/pro_vault_orchestrator.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>


#include "core/json_write.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/pro/pro_shared_vault_state.h"
#include "model/pro/rated_accounts.h"
#include "model/strength/password_strength_estimator.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/async/parallel_for.h"
#include "platform/async/run_in_background.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/settings/lock_delay_persistor.h"
#include "platform/settings/unsent_changes_lost_persistor.h"
#include "state/credentials/search_state.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace {

// The shared vault number of an identifier "sv<number>/<inner>".
std::int64_t sharedVaultNumber(const std::string& elementId)
{
    // Reads the digits before the first slash, with or without the "sv" prefix: "sv12/ab" and
    // "12/ab" both give 12. Without a slash the whole text is taken as the prefix.
    const std::size_t slash = elementId.find('/');
    std::string prefix = elementId.substr(0, slash);
    if (prefix.starts_with("sv")) prefix.erase(0, 2);
    std::size_t used = 0;
    std::int64_t number = 0;
    try {
        // std::stoll throws when there is no number or it overflows; the handler turns both into
        // used == 0, so callers see a single kind of error, StateError.
        number = std::stoll(prefix, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // std::stoll stops quietly at the first character it cannot read. For "sv12x/ab" it consumes 2
    // of the 3 characters of "12x", and the mismatch rejects the identifier instead of addressing
    // vault 12.
    if (used == 0 || used != prefix.size()) throw StateError("Not a shared vault element identifier");
    return number;
}

}  // namespace

// The description is copied into the member first and only then moved into the API object. The
// listeners registered here recompute the password map and report the change when a state is
// published.
ProVaultOrchestrator::ProVaultOrchestrator(ProVaultPublicDescription description)
    : m_description(description), m_proApi(TessalyProApi::create(std::move(description)))
{
    addListener([this] { recomputePasswordOccurenceMap(); });
    addListener(vaultStateDidUpdate);
}

// The gate for code that needs an open vault: it throws VaultLockedException when there is none.
// The reference dies with the session, which can be closed during a co_await, so fetch it again
// after a suspension rather than keeping it.
ProVaultOrchestrator::UnlockedSession& ProVaultOrchestrator::session()
{
    if (!m_session) throw VaultLockedException();
    return *m_session;
}

const ProVaultOrchestrator::UnlockedSession& ProVaultOrchestrator::session() const
{
    if (!m_session) throw VaultLockedException();
    return *m_session;
}

namespace {

// The signing pair is optional in a content, the sharing pair is not, hence the single check.
void wipePrivateKeys(RawProVaultContent& content)
{
    sodiumWipe(content.sharingKeyPair.privateKey);
    if (content.signingKeyPair) sodiumWipe(content.signingKeyPair->privateKey);
}

}  // namespace

// Runs however the session ends, whether through closeSession() or takeBackFailedUnlock(), so
// neither has to wipe the private keys itself.
ProVaultOrchestrator::UnlockedSession::~UnlockedSession()
{
    wipePrivateKeys(content);
}

ProVaultOrchestrator::UnlockedSession::UnlockedSession() = default;

// Opening an already open session keeps its queue, shared vaults and password map, and only
// replaces the content without renumbering. A fresh session also clears the two identifier sets
// that closeSession() recorded, since they describe the session before it.
void ProVaultOrchestrator::openSession(RawProVaultContent content)
{
    if (m_session) {
        replaceContent(std::move(content), false);
        return;
    }
    m_session.emplace();
    m_session->content = std::move(content);
    m_queuedAtClose.clear();
    m_keptAtClose.clear();
}

std::string ProVaultOrchestrator::uploadWriter() const
{
    return m_description.deviceId();
}

// Puts the server's content in place of the held one, then replays the local queue on top so that
// unsent changes stay visible. With renumber, queued creations first receive new identifiers based
// on the server's counter, which the server's own elements may already have reached. The element
// counter never goes down: with 40 from the server, 42 held and 43 as the highest queued creation,
// it becomes 43.
void ProVaultOrchestrator::replaceContent(RawProVaultContent server, bool renumber)
{
    UnlockedSession& held = session();
    std::int64_t counter = server.lastElementIndex;
    if (renumber) {
        RemappedIds renumbering;
        held.queue.renumberFrom(0, counter, renumbering);
        held.queue.renumberUnshown(renumbering);
    }
    // An identifier handed out once, queued or still held by a caller, is never handed out again.
    server.lastElementIndex =
        std::max({counter, held.content.lastElementIndex, held.queue.highestCreatedIndex()});
    // Must come before the assignment, which would release the old key texts without wiping them.
    wipePrivateKeys(held.content);
    held.content = std::move(server);
    // The count referred to the content just dropped. None of the queue has been applied to the
    // new one, so the replay starts from the first event.
    held.queue.applied = 0;
    // The next state shows what is still queued. An event that does not apply fails the next run.
    try {
        applyQueuedEvents();
    } catch (const std::exception&) {
        errorReporter().reportException(std::current_exception(), "ProSynchro.replaceContent");
    }
}

// Applies the events from position held.queue.applied onwards. The count moves only after an event
// succeeded: with five events and two applied, a failure of the last one leaves the count at 4,
// and the next run resumes at that event without applying the earlier ones twice.
void ProVaultOrchestrator::applyQueuedEvents()
{
    UnlockedSession& held = session();
    held.content.reserveForCreations(std::span(held.queue.events()).subspan(held.queue.applied));
    RawProVaultContent::EventRun run(held.content);
    while (held.queue.applied < held.queue.size()) {
        run.apply(held.queue.events()[held.queue.applied]);
        ++held.queue.applied;
    }
}

// Coroutines keep the result in a local named alive, so that the orchestrator outlives their
// suspensions even if its last outside owner lets go.
std::shared_ptr<ProVaultOrchestrator> ProVaultOrchestrator::self()
{
    // Null for an orchestrator no shared pointer owns (its owner keeps it alive then).
    return std::static_pointer_cast<ProVaultOrchestrator>(AutolockedVault::weak_from_this().lock());
}

const RawProVaultContent& ProVaultOrchestrator::content() const
{
    return session().content;
}

// Null while the published state is the locked one, because the cast then fails. This is the last
// published state, which can lag behind content() until rebuildFullState() runs.
std::shared_ptr<const ProVaultStateUnlocked> ProVaultOrchestrator::unlockedState() const
{
    return std::dynamic_pointer_cast<const ProVaultStateUnlocked>(value());
}

// Unlike content(), a locked vault gives an empty result here instead of an exception.
std::optional<Base64KeyPair> ProVaultOrchestrator::signingKeyPair() const
{
    if (!m_session) return std::nullopt;
    return m_session->content.signingKeyPair;
}

void ProVaultOrchestrator::setShamirTrustedConfigFootprint(std::string rawChange)
{
    session().content.shamirTrustedConfigFootprint = std::move(rawChange);
}

// Resolving the session first makes a locked vault throw before any write is started. The event
// only joins the queue here; applyQueuedEvents() is what brings it into the content.
void ProVaultOrchestrator::addEvent(TessalyEvent event)
{
    UnsentEvents& queue = session().queue;
    // The write is started first: once the event is queued, nothing fails.
    keepUnsentEventsSoon();
    queue.add(std::move(event));
}

void ProVaultOrchestrator::addEvents(std::vector<TessalyEvent> events)
{
    UnsentEvents& queue = session().queue;
    // The write is started first: once the events are queued, nothing fails.
    keepUnsentEventsSoon();
    queue.add(std::move(events));
}

// The event goes into the shared vault's own queue, but the write is started by this orchestrator,
// because the unsent events of shared vaults are kept in the offline copy of the vault that holds
// them.
void ProVaultOrchestrator::queueInSharedVault(ProSharedVaultOrchestratorInterface& sharedVault, TessalyEvent event)
{
    // The write is started first: once the event is queued, nothing fails.
    keepUnsentEventsSoon();
    sharedVault.addEvent(std::move(event));
}

// The reference points into the session and must not be kept beyond it.
const std::vector<TessalyEvent>& ProVaultOrchestrator::eventQueue() const
{
    return session().queue.events();
}

bool ProVaultOrchestrator::hasUnsentEvents() const
{
    return m_session && !m_session->queue.empty();
}

std::optional<std::string> ProVaultOrchestrator::lastUpdatedAt() const
{
    return m_session ? m_session->lastUpdatedAt : std::nullopt;
}

bool ProVaultOrchestrator::allowedToExport() const
{
    return m_session && m_session->allowedToExport;
}

bool ProVaultOrchestrator::allowedOffline() const
{
    return m_session && m_session->allowedOffline;
}

// Returns a separate list of shared pointers, so a caller can go through it while vaults are
// registered or forgotten. It is empty when the vault is locked.
std::vector<std::shared_ptr<ProSharedVaultOrchestratorInterface>> ProVaultOrchestrator::sharedVaultOrchestrators() const
{
    std::vector<std::shared_ptr<ProSharedVaultOrchestratorInterface>> vaults;
    if (m_session) {
        for (const auto& [id, vault] : m_session->sharedVaults) vaults.push_back(vault);
    }
    return vaults;
}

// Null means either a locked vault or an unknown id; callers that must tell them apart have to
// check the lock state themselves.
std::shared_ptr<ProSharedVaultOrchestratorInterface> ProVaultOrchestrator::sharedVault(std::int64_t id) const
{
    if (!m_session) return nullptr;
    for (const auto& [key, vault] : m_session->sharedVaults) {
        if (key == id) return vault;
    }
    return nullptr;
}

// The id is read before the pointer is moved away. Forgetting an earlier entry first keeps at most
// one orchestrator per id, and the new one goes to the end of the list.
void ProVaultOrchestrator::registerSharedVaultOrchestrator(std::shared_ptr<ProSharedVaultOrchestratorInterface> sharedVault)
{
    const std::int64_t id = sharedVault->id();
    forgetSharedVaultOrchestrator(id);
    session().sharedVaults.emplace_back(id, std::move(sharedVault));
}

std::shared_ptr<ProSharedVaultOrchestratorInterface> ProVaultOrchestrator::findSharedVaultOrchestrator(std::int64_t id) const
{
    return sharedVault(id);
}

void ProVaultOrchestrator::forgetSharedVaultOrchestrator(std::int64_t id)
{
    std::erase_if(session().sharedVaults, [id](const SharedVaultEntry& entry) { return entry.first == id; });
}

// Creates the first content of a new vault and uploads it. The order matters: key pairs are
// generated, the session is opened with an empty content, that content is encrypted, and the
// server's reply then supplies the stamp and the offline permission. The unlocked state is
// published last, once the copy and the lock delays have been dealt with.
QCoro::Task<> ProVaultOrchestrator::setupVirginData(DeviceChallenge challenge, std::string masterPassword)
{
    const auto alive = self();
    const std::int64_t index = vaultIndex();
    m_proApi->setMasterPassword(masterPassword);
    const Base64KeyPair sharing = TessalyCryptographyV2::generateEncryptionKeyPair();
    const Base64KeyPair signing = TessalyCryptographyV2::generateSigningKeyPair();
    // Checked before the session is opened, so a missing backup pair fails with no new content in
    // place.
    const std::optional<Base64KeyPair> backupKeys = co_await ProDevicePasswordBackupKeyPairPersistor::get(index);
    if (!backupKeys) throw StateError("The device password backup key pair is missing");
    // Has to precede the encryption, which reads the text back through content() and would throw
    // on a locked vault.
    openSession(RawProVaultContent::empty(m_description.deviceId(), backupKeys->publicKey, sharing, signing));
    const std::string encrypted = co_await TessalyCryptographyV2::encryptWithPassword(
        content().toJsonText(), masterPassword, true);
    const std::optional<Base64KeyPair> deviceKeys = co_await ProDeviceAuthenticationKeyPairPersistor::get(index);
    if (!deviceKeys) throw StateError("The device authentication key pair is missing");
    // The server's challenge is signed with the device's private authentication key, and the
    // signature travels with the upload.
    const std::string signedChallenge =
        TessalyCryptographyV2::signWithPrivateKey(challenge.deviceChallenge, deviceKeys->privateKey);
    const AddProVaultDataResult reply = co_await m_proApi->addProVaultData(
        signedChallenge, encrypted, buildPasswordBackups(masterPassword), sharing.publicKey, signing.publicKey);
    // The session is fetched anew because the upload suspended this coroutine.
    session().lastUpdatedAt = reply.lastUpdatedAt;
    session().allowedOffline = reply.allowedOffline;
    // Like every exchange, it leaves an offline copy: unsent events are kept there.
    co_await writeFullCopy(reply.allowedOffline, false, reply.lastUpdatedAt, encrypted, {});
    co_await applyServerAutolockDelays(reply.defaultAutolockDelay, reply.maxAutolockDelay);
    rebuildFullState();
}

// When the application has installed its hook, the hook takes over completely and the two
// persistors below are not touched here. Absent delays are passed on as absent in both cases.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::applyServerAutolockDelays(std::optional<std::int64_t> defaultDelay,
                                                             std::optional<std::int64_t> maxDelay)
{
    const std::int64_t index = vaultIndex();
    // The preference stories store the delays and publish the one the vault screen uses.
    if (const auto publish = vaultAppHooks().applyServerAutolockDelays) {
        co_await publish(defaultDelay, maxDelay, index);
        co_return;
    }
    // The lambda captures nothing and takes its values as parameters: a coroutine copies its
    // parameters into its frame, whereas captures would stay in the lambda object.
    auto store = [](std::int64_t vault, std::optional<std::int64_t> byDefault,
                    std::optional<std::int64_t> maximum) -> QCoro::Task<> {
        co_await ServerDefaultLockDelayPersistor::set(vault, byDefault);
        co_await ServerMaxLockDelayPersistor::set(vault, maximum);
    };
    co_await attempt(store(index, defaultDelay, maxDelay), "subStoryApplyServerAutolockDelays");
}
TESSALY_IGNORE_FRAME_LINKAGE_END

void ProVaultOrchestrator::rebuildFullState()
{
    // contentState() throws on a locked vault, which protects the direct uses of m_session below.
    // Publishing comes before the queues are told, since shown() and statePublished() record that
    // this content's identifiers are now on display.
    setValue(contentState());
    // From now on the screens name the identifiers of this content.
    m_session->queue.shown();
    for (const auto& [id, vault] : m_session->sharedVaults) vault->statePublished();
    broadcastRefreshVaultsInBrowserExtensions();
}

// Builds an unlocked state from the vault's content and one state per registered shared vault,
// without publishing it.
std::shared_ptr<const ProVaultStateUnlocked> ProVaultOrchestrator::contentState() const
{
    const UnlockedSession& held = session();
    std::vector<ProSharedVaultState> sharedStates;
    for (const auto& [id, vault] : held.sharedVaults) {
        std::optional<std::string> parent;
        if (held.content.sharedVaultParentMap) {
            // The parent map is keyed by the decimal text of the id, so vault 12 is looked up as
            // "12". A missing map or entry leaves the shared vault without a parent.
            if (const std::string* found = findIn(*held.content.sharedVaultParentMap, std::to_string(id))) {
                parent = *found;
            }
        }
        sharedStates.push_back(ProSharedVaultState::fromRawContent(
            id, vault->content(), vault->name(), vault->accessLevel().value_or(AccessLevel::BlindAccess), parent));
    }
    return ProVaultStateUnlocked::rebuild(held.content, sharedStates);
}

// Counts from the published state, not from content(). Accounts with passwords "a", "a" and ""
// give a single entry, "a" with 2: empty passwords are left out so that accounts without one do
// not count as duplicates of each other. When the vault is locked nothing is touched, as the map
// belongs to the session.
void ProVaultOrchestrator::recomputePasswordOccurenceMap()
{
    const auto state = unlockedState();
    if (!state || !m_session) return;
    PasswordOccurrences& map = m_session->passwordOccurenceMap;
    map.clear();
    for (const auto& account : state->internetAccounts()) {
        if (!account->password().empty()) ++map[account->password()];
    }
}

// An unknown password counts 0 here, while the upload statistics count it as 1 because they ask
// about an account that does use it.
std::int64_t ProVaultOrchestrator::getPasswordOccurencesCount(const std::string& password) const
{
    if (!m_session) return 0;
    const auto found = m_session->passwordOccurenceMap.find(password);
    return found == m_session->passwordOccurenceMap.end() ? 0 : found->second;
}

namespace {

// Every password is rated for every upload: on every processor, not on one thread alone.
void rateOnEveryProcessor(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work)
{
    parallelFor(count, 16, work);
}

// What the statistics read of a content, for a worker: this thread may change the content and the
// occurrences meanwhile. Packed into one text: copied field by field, the accounts of a
// 200,000-row import held this thread for a third of a second on a busy machine. Each rating reads
// its account's fields out of it, so that no list of the whole vault is made again on the worker.
class RatedContent {
public:
    // Two passes: the first measures, the second copies. Reserving the exact size keeps m_text
    // from growing, which would leave freed, unwiped buffers full of passwords behind. An account
    // with password "abc", login "me", name "x" and one address "u.io" needs 10 characters and 4
    // fields, ending at 3, 5, 6 and 10.
    RatedContent(const RawProVaultContent& content, const PasswordOccurrences& occurrences)
        : m_nbCodes(static_cast<std::int64_t>(content.secureCodeList.size())), m_estimator(passwordStrengthEstimator())
    {
        std::size_t size = 0;
        std::size_t fields = 0;
        for (const InternetAccountDTO& account : content.internetAccountList) {
            if (!account.hasPassword()) continue;
            size += account.password.size() + account.login.size() + account.name.size();
            for (const std::string& url : account.urls) size += url.size();
            fields += 3 + account.urls.size();
        }
        m_text.reserve(size);
        m_ends.reserve(fields);
        m_accounts.reserve(content.internetAccountList.size());
        for (const InternetAccountDTO& account : content.internetAccountList) {
            // Added before the password check, so that positions in m_accounts match those in the
            // content's account list; an account without a password keeps its zeros.
            Packed& packed = m_accounts.emplace_back();
            if (!account.hasPassword()) continue;
            const auto found = occurrences.find(account.password);
            // A password the occurrences lack counts as used once.
            packed.occurrences = found == occurrences.end() ? 1 : found->second;
            packed.firstField = m_ends.size();
            packed.urls = account.urls.size();
            // The fields the estimator reads.
            add(account.password);
            add(account.login);
            add(account.name);
            for (const std::string& url : account.urls) add(url);
        }
    }
    // The packed text holds the vault's passwords in clear.
    ~RatedContent() { sodiumWipe(m_text); }
    // Needed because the destructor suppresses the implicit move. Declaring it also removes the
    // copy constructor, so the packed passwords can be handed to a worker but not duplicated by
    // accident.
    RatedContent(RatedContent&&) = default;

    // Reads only this object's members, which is what allows it to run on a worker while the vault
    // changes.
    VaultStats stats() const
    {
        RatedAccounts accounts;
        accounts.count = m_accounts.size();
        accounts.occurrences = [this](std::size_t index) -> std::optional<std::int64_t> {
            const Packed& packed = m_accounts[index];
            // Zero marks an account without a password and is reported as no value rather than as
            // a count.
            if (packed.occurrences == 0) return std::nullopt;
            return packed.occurrences;
        };
        accounts.rate = [this](std::size_t index, std::int64_t duplicateCount) {
            const Packed& packed = m_accounts[index];
            // Fields must be read in the order the constructor added them: password, login, name,
            // then addresses. The local variable hides the method of the same name, hence
            // this->field below.
            std::size_t field = packed.firstField;
            InternetAccountDTO account;
            account.password = this->field(field++);
            account.login = this->field(field++);
            account.name = this->field(field++);
            account.urls.reserve(packed.urls);
            for (std::size_t url = 0; url < packed.urls; ++url) account.urls.emplace_back(this->field(field++));
            const DetailedStrength strength = m_estimator->getAccountDTOPasswordStrength(account, duplicateCount);
            // This temporary copy is outside m_text, so the destructor would not reach it.
            sodiumWipe(account.password);
            return strength;
        };
        return computeVaultStats(accounts, m_nbCodes, rateOnEveryProcessor);
    }

private:
    // One per account, in order.
    struct Packed {
        // How many accounts use its password; 0 for an account without one.
        std::int64_t occurrences = 0;
        // Position in m_ends of the account's password; login and name follow, and the addresses
        // start three further on.
        std::size_t firstField = 0;
        std::size_t urls = 0;
    };

    // Storing end positions instead of separators lets a field contain any character, and an empty
    // field simply ends where the previous one did.
    void add(const std::string& field)
    {
        m_text += field;
        m_ends.push_back(m_text.size());
    }

    // A field begins where the one before it ends: with ends 3, 5, 6 and 10, field 1 covers
    // positions 3 and 4. The view points into m_text and is valid only as long as this object.
    std::string_view field(std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(begin, m_ends[index] - begin);
    }

    std::int64_t m_nbCodes;
    // Shared ownership keeps the estimator alive for as long as the worker needs it.
    std::shared_ptr<const PasswordStrengthEstimator> m_estimator;
    std::vector<Packed> m_accounts;
    std::string m_text;
    // Where each field ends in m_text.
    std::vector<std::size_t> m_ends;
};

}  // namespace

// The accounts come from the given content but the occurrences from the session, so the duplicate
// counts reflect the last published state.
VaultStats ProVaultOrchestrator::statsOf(const RawProVaultContent& stated) const
{
    return computeVaultStats(stated.internetAccountList, static_cast<std::int64_t>(stated.secureCodeList.size()),
                             session().passwordOccurenceMap, *passwordStrengthEstimator(), rateOnEveryProcessor);
}

VaultStats ProVaultOrchestrator::_stats() const
{
    return statsOf(content());
}

// Prepares an upload: the encrypted content and its statistics. Both the packed copy and the JSON
// text are taken before the first suspension, so they describe the same content even if events
// arrive while the work is running.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<ProVaultOrchestrator::SealedUpload> ProVaultOrchestrator::sealedWithStats(std::string password)
{
    auto rate = [rated = RatedContent(content(), session().passwordOccurenceMap)] { return rated.stats(); };
    auto rating = runInBackground(std::move(rate));
    auto sealing = TessalyCryptographyV2::encryptWithPassword(content().toJsonText(), std::move(password), true);
    SealedUpload sealed;
    sealed.encrypted = co_await std::move(sealing);
    sealed.stats = co_await std::move(rating);
    co_return sealed;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

std::vector<PasswordHistoryEntry> ProVaultOrchestrator::getPasswordEditionHistory(const std::string& elementId) const
{
    // An identifier without a slash is looked up in the vault's own history. With one, "sv12/ab"
    // selects shared vault 12 and entry "ab", because a shared vault's history uses the inner
    // identifier. Entries with an empty password are skipped and the stored order is kept.
    const std::vector<PasswordHistoryEntry>* history = &content().passwordHistory;
    std::string inner = elementId;
    if (elementId.find('/') != std::string::npos) {
        const auto vault = sharedVault(sharedVaultNumber(elementId));
        if (!vault) throw StateError("Unknown shared vault");
        history = &vault->content().passwordHistory;
        inner = elementId.substr(elementId.rfind('/') + 1);
    }
    std::vector<PasswordHistoryEntry> entries;
    for (const PasswordHistoryEntry& entry : *history) {
        if (entry.elementID == inner && !entry.password.empty()) entries.push_back(entry);
    }
    return entries;
}

// An identifier without a slash belongs to the vault itself, which its user owns. An unknown
// shared vault or an unset level falls back to BlindAccess instead of failing, but a malformed
// shared identifier still throws StateError.
AccessLevel ProVaultOrchestrator::accessLevel(const std::string& elementId) const
{
    if (elementId.find('/') == std::string::npos) return AccessLevel::OwnerAccess;
    const auto vault = sharedVault(sharedVaultNumber(elementId));
    if (!vault) return AccessLevel::BlindAccess;
    return vault->accessLevel().value_or(AccessLevel::BlindAccess);
}

// Compares with the password held by the API object. When none is held the answer is false, even
// for an empty text.
bool ProVaultOrchestrator::checkPassword(const std::string& text) const
{
    const std::optional<std::string>& kept = m_proApi->masterPassword();
    return kept.has_value() && *kept == text;
}

// Sends or notes the unsent events and closes the session, both under the synchronisation lock, so
// that no synchronisation runs in between. A caller already holding that lock passes its guard.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::lock(const SyncLockGuard* syncLockHolder)
{
    // A locked vault has nothing to wait for: a synchronisation that locks its revoked vault, then
    // deletes it, must not wait for itself here.
    if (!isUnlocked()) co_return;
    const auto alive = self();
    auto locking = [this](SyncLockGuard& guard) -> QCoro::Task<> {
        co_await sendOrNoteUnsentEvents(guard);
        co_await lockHeld();
    };
    co_await synchronizedOnSyncLock(syncLockHolder, locking);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

bool ProVaultOrchestrator::unsentEventsLostAtLock() const
{
    // Only a vault without offline permission can lose events at lock: otherwise closeSession()
    // has them stored in the offline copy.
    return m_session && !m_session->allowedOffline && unsentChangeCount() > 0;
}

// Tries the vault itself first, then each shared vault that still has changes. The result is true
// when some changes are still unsent, not when sending worked.
QCoro::Task<bool> ProVaultOrchestrator::trySendingUnsentEvents(const SyncLockGuard* syncLockHolder)
{
    const auto alive = self();
    if (!unsentEventsLostAtLock()) co_return false;
    ProSynchroOptions options;
    options.withoutPostSynchro = true;
    co_await attempt(_launchProVaultSynchro(std::move(options), syncLockHolder),
                     "ProVaultOrchestrator.trySendingUnsentEvents");
    // The ids are collected before any sending, because the session's list may change or disappear
    // while a synchronisation is suspended.
    std::vector<std::int64_t> waiting;
    if (m_session) {
        for (const auto& [id, vault] : m_session->sharedVaults) {
            if (vault->unsentChangeCount() > 0) waiting.push_back(id);
        }
    }
    for (const std::int64_t id : waiting) {
        QCoro::Task<> sending = _launchProSharedVaultSynchro(id, syncLockHolder);
        co_await attempt(std::move(sending), "ProVaultOrchestrator.trySendingUnsentEvents");
    }
    // The vault may have been locked by one of the synchronisations; there is then nothing to
    // publish.
    if (m_session) rebuildFullState();
    co_return unsentEventsLostAtLock();
}

void ProVaultOrchestrator::acceptUnsentEventsLoss()
{
    // Locked meanwhile (the session's lock while the question was open): nothing is left to keep.
    if (m_session) m_session->unsentLossAccepted = true;
}

// Leaves early when nothing would be lost or the user has already accepted the loss. Otherwise it
// tries to send, and the loss is recorded only if changes remain afterwards.
QCoro::Task<> ProVaultOrchestrator::sendOrNoteUnsentEvents(const SyncLockGuard& guard)
{
    if (!unsentEventsLostAtLock() || session().unsentLossAccepted) co_return;
    // A vault already taken out of the list (removed, revoked) has nobody left to tell.
    const auto listed = vaultListOrchestrator().proVaults().find(vaultIndex());
    // Compares the objects, not just the index: the list may hold another orchestrator for the
    // same vault, and this one then has nothing to report.
    if (listed.get() != static_cast<const ProVaultOrchestratorInterface*>(this)) co_return;
    auto sending = trySendingUnsentEvents(&guard);
    if (!co_await std::move(sending)) co_return;
    co_await attempt(UnsentChangesLostPersistor::setLost(vaultIndex(), true), "ProVaultOrchestrator.lock");
}

// Checks again because the session can end while lock() waits for its turn or sends events; the
// application is then not restarted a second time.
QCoro::Task<> ProVaultOrchestrator::lockHeld()
{
    if (!isUnlocked()) co_return;
    co_await closeSession();
    co_await restartApp();
}

// The order counts: store the events while the password is available, disconnect, record the
// identifiers, destroy the session, then publish the locked state. Listeners thus find no session
// when that state reaches them.
QCoro::Task<> ProVaultOrchestrator::closeSession()
{
    if (!isUnlocked()) co_return;
    // Needs the password: before the server forgets it.
    co_await storeUnsentEvents();
    co_await m_proApi->disconnect();
    // The session is tested again since both waits above can let other code close it. The
    // identifiers are copied out now because the reset below destroys the queues they come from;
    // those of shared vaults are included.
    if (m_session) {
        m_queuedAtClose.clear();
        for (const std::string& id : m_session->queue.ids()) m_queuedAtClose.insert(id);
        for (const auto& [id, vault] : m_session->sharedVaults) {
            for (std::string& change : vault->unsentChangeIds()) m_queuedAtClose.insert(std::move(change));
        }
        m_keptAtClose = std::unordered_set<std::string>(m_session->idsAtRest.begin(), m_session->idsAtRest.end());
    }
    m_session.reset();
    setValue(std::make_shared<const ProVaultStateLocked>());
    // Devices, filter and search live outside the session, so destroying it would not clear them.
    resetProDevices();
    resetFilter(false);
    setSearch("");
    broadcastRefreshVaultsInBrowserExtensions();
    unsetCurrentVault(vaultIndex(), true);
}

// A smaller closeSession() for an unlock that did not complete: it stores the events, drops the
// session and publishes the locked state, but does not disconnect, record identifiers, reset the
// filter and search, or change the current vault.
QCoro::Task<> ProVaultOrchestrator::takeBackFailedUnlock()
{
    if (!m_session) co_return;
    co_await storeUnsentEvents();
    m_session.reset();
    setValue(std::make_shared<const ProVaultStateLocked>());
    broadcastRefreshVaultsInBrowserExtensions();
}

// Goes through the ordinary lock() without a guard, so the unsent events get the same treatment as
// in a manual lock.
QCoro::Task<> ProVaultOrchestrator::lockOnAutolock()
{
    co_await lock();
}

// This query and the ones below go straight to the API object. They do not check the session here,
// and errors reach the caller unchanged.
QCoro::Task<std::vector<WebsiteConfig>> ProVaultOrchestrator::getUrlList()
{
    co_return co_await m_proApi->getUrlList();
}

QCoro::Task<std::vector<ProAuthorizedDevice>> ProVaultOrchestrator::getAuthorizedDevices()
{
    co_return co_await m_proApi->getAuthorizedDevices();
}

QCoro::Task<> ProVaultOrchestrator::checkDevice(std::string deviceValidationCode)
{
    co_await m_proApi->checkDevice(std::move(deviceValidationCode));
}

// Only forwards the request: neither the session nor the displayed device list is updated here,
// and the same holds for renameDevice().
QCoro::Task<> ProVaultOrchestrator::revokeDeviceAuthenticated(std::string deviceId)
{
    co_await m_proApi->revokeAnyDeviceWhithFullAuthentication(std::move(deviceId));
}

QCoro::Task<> ProVaultOrchestrator::renameDevice(std::string deviceId, std::string newName)
{
    co_await m_proApi->renameDevice(std::move(deviceId), std::move(newName));
}

QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> ProVaultOrchestrator::getRecipientsForSharedVaults(
    std::int64_t sharedVaultId)
{
    co_return co_await m_proApi->getRecipientsForSharedVaults(sharedVaultId);
}

QCoro::Task<std::vector<std::string>> ProVaultOrchestrator::getMatchingEmailAddressesForSharing(std::string searchText)
{
    co_return co_await m_proApi->getMatchingEmailAddressesForSharing(std::move(searchText));
}

QCoro::Task<std::vector<DeviceWithBackup>> ProVaultOrchestrator::getDevicesWithStandardBackup()
{
    co_return co_await m_proApi->getDevicesWithStandardBackup();
}

}  // namespace tessaly
