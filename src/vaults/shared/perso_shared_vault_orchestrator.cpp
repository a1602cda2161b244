// PersoSharedVaultEvents and PersoSharedVaultMethods: the shared vault's log, its local file,
// its recipients and element identifiers, and its clean-up once it is gone.
#include "vaults/shared/perso_shared_vault_orchestrator.h"

#include <algorithm>
#include <charconv>

#include "core/date_time.h"
#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/events/event_markers.h"
#include "model/events/shared_vault_events.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_shared_vault_persistor.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/dropped_shared_changes.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/shared/perso_shared_vault_key.h"

namespace tessaly {

namespace {

constexpr std::string_view kCleanUpContext = "cleanUpRemovedSharedVault";

// The counter after `prefix` in a creation's identifier, when it reads as a whole decimal number.
std::optional<std::int64_t> counterAfterPrefix(const std::string& elId, const std::string& prefix)
{
    // With prefix "2_3_", "2_3_17" gives 17, while "2_3_" alone, "2_3_17x" and "2_4_17" give none.
    if (!elId.starts_with(prefix) || elId.size() == prefix.size()) return std::nullopt;
    std::int64_t counter = 0;
    const char* first = elId.data() + prefix.size();
    const char* last = elId.data() + elId.size();
    const auto [end, error] = std::from_chars(first, last, counter);
    // Stopping before the end means trailing characters, and a number too large for 64 bits comes
    // back as an error; both give none.
    if (error != std::errc() || end != last) return std::nullopt;
    return counter;
}

// The recipient part of my identifiers before my index is known (a vault that joined and has
// not fetched the log yet): taken from my vault's server identifier, which no other recipient
// shares, so the identifiers stay unique.
std::string provisionalRecipientPart(const std::string& syncID)
{
    // The leading "v" keeps this part apart from a real index, which is written in digits only.
    // Other characters are dropped, above all "_", which separates the parts of an identifier:
    // "ab-12" gives "vab12".
    std::string part = "v";
    for (const char c : syncID) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) part.push_back(c);
    }
    return part;
}

// The content's JSON text, or none when the file does not open with the key (a damaged file,
// another key or another format).
std::optional<SecretText> openLocalFile(const std::string& text, const std::string& secretKey)
{
    const GuardedBytes key = persoSharedVaultKey(secretKey);
    try {
        DecryptionResult opened = TessalyCryptographyV2::decryptWithSecretKey(text, key);
        // Failed authentication and a malformed text end the same way for the caller, as none.
        // Other exceptions pass through.
        if (!opened.authenticationSuccess || !opened.value) return std::nullopt;
        return SecretText(std::move(*opened.value));
    } catch (const BadCryptoFormatException&) {
        return std::nullopt;
    }
}

}  // namespace

PersoSharedVaultOrchestrator::PersoSharedVaultOrchestrator(PersoSharedVaultRegistration registration)
    : m_registration(std::move(registration))
{
}

// Builds the vault in memory only: its first events wait in the queue, and no file exists until
// _persistSharedVault writes one.
std::shared_ptr<PersoSharedVaultOrchestrator> PersoSharedVaultOrchestrator::create(
    PersoSharedVaultRegistration registration, std::optional<std::string> name, std::string myName)
{
    auto sharedVault = std::make_shared<PersoSharedVaultOrchestrator>(std::move(registration));
    sharedVault->m_content = RawPersoSharedVaultContent::virgin();
    if (!name) sharedVault->addEvent(SharedVaultUniqueElementSet());
    sharedVault->addEvent(SharedVaultNameEditionEvent(name.value_or("-")));
    sharedVault->addEvent(
        SharedVaultRecipientAdditionEvent(1, sharedVault->m_registration.syncID, std::move(myName)));
    // Must follow the addition event: replaying the queue is what makes index 1 mine and, as the
    // first addition, an owner. Without it myAccessLevel would answer reader.
    sharedVault->_refreshVaultRecipientList();
    sharedVault->m_initialized = true;
    return sharedVault;
}

QCoro::Task<> PersoSharedVaultOrchestrator::initFromFile()
{
    // Holds the object across the suspensions below, even if the last outside owner lets go
    // meanwhile.
    const auto alive = shared_from_this();
    const std::optional<std::string> text =
        co_await PersoSharedVaultPersistor::read(m_registration.vaultIndex, m_registration.elId);
    // No file is an ordinary start: the content is empty and the recipients stay unknown until
    // events bring them.
    if (!text) {
        m_content = RawPersoSharedVaultContent::virgin();
        m_recipients.clear();
        m_initialized = true;
        co_return;
    }
    const std::optional<SecretText> plaintext = openLocalFile(*text, m_registration.secretKey);
    if (plaintext) {
        // A text that opens but does not parse raises from here, before m_initialized is set, so
        // the vault stays uninitialised and its file untouched.
        m_content = RawPersoSharedVaultContent::fromJson(json::parseObject(plaintext->text()));
        _refreshVaultRecipientList();
    } else {
        errorReporter().addLog("Shared vault " + m_registration.elId + ": local file unreadable, rebuilding it.");
        // The file may hold the only copy of queued events: it is kept under a name of its own
        // before the next save replaces it.
        co_await keepUnreadableFileAside(*text);
        m_content = RawPersoSharedVaultContent::replaceUnreadableFile(m_registration.elId, [] {});
        m_recipients.clear();
    }
    m_initialized = true;
}

QCoro::Task<> PersoSharedVaultOrchestrator::keepUnreadableFileAside(std::string text)
{
    // The time in milliseconds sets this copy apart from one kept at an earlier moment, so an
    // earlier copy is not overwritten by the next.
    const std::string asideName =
        m_registration.elId + ".unreadable" + std::to_string(DateTime::now().millisecondsSinceEpoch());
    co_await PersoSharedVaultPersistor::write(m_registration.vaultIndex, asideName, std::move(text));
}

QCoro::Task<> PersoSharedVaultOrchestrator::_persistSharedVault()
{
    const auto alive = shared_from_this();
    // Counted before the content is serialised, since events may be added while the write is
    // suspended. With 5 events at this point and a sixth arriving during the write, only 5 are
    // recorded as at rest.
    const std::uint64_t added = m_eventsAdded;
    std::string encrypted;
    {
        // The key and the plain JSON live in this inner block, so both are destroyed before the
        // write suspends; only the encrypted text crosses it.
        const GuardedBytes key = persoSharedVaultKey(m_registration.secretKey);
        const SecretText plain(json::serialize(m_content.toJson()));
        encrypted = TessalyCryptographyV2::encryptWithSecretKey(plain.text(), key);
    }
    co_await PersoSharedVaultPersistor::write(m_registration.vaultIndex, m_registration.elId, std::move(encrypted));
    m_eventsAddedAtRest = std::max(m_eventsAddedAtRest, added);
}

QCoro::Task<bool> PersoSharedVaultOrchestrator::keepQueueAtRest()
{
    const auto alive = shared_from_this();
    const std::uint64_t added = m_eventsAdded;
    // Nothing to write when an earlier write already covered these events, or when none were added
    // since the object was made (0 >= 0).
    if (m_eventsAddedAtRest >= added) co_return true;
    co_await attempt(_persistSharedVault(), "keepQueueAtRest");
    // attempt() holds back a failure, so the answer comes from the counters: a failed write leaves
    // m_eventsAddedAtRest behind and gives false. Events added during the wait do not count
    // against the answer, as `added` was taken before it.
    co_return m_eventsAddedAtRest >= added;
}

void PersoSharedVaultOrchestrator::_refreshVaultRecipientList()
{
    m_recipients.clear();
    bool first = true;
    // Applies one event to the recipients and owners. Order matters: additions of 1 and 2 leave 1
    // as owner, giving ownership to 2 makes both owners, and removing 1 then leaves 2 alone.
    const auto replay = [&](const TessalyEvent& event) {
        if (const auto* addition = event.getIf<SharedVaultRecipientAdditionEvent>()) {
            m_recipients.push_back({addition->idx(), addition->name(), addition->serverId()});
            // Unlike the list, this mark does not go down on a removal, so the index of a removed
            // recipient still counts as used.
            m_highestRecipientIndex = std::max(m_highestRecipientIndex, addition->idx());
            // My own entry is recognised by my vault's server identifier, not by name or position.
            if (addition->serverId() == m_registration.syncID) m_myRecipientIndex = addition->idx();
            // The first addition in the log is an owner without any ownership event; later
            // recipients need one.
            if (first) m_ownerRecipientIndexes.insert(addition->idx());
            first = false;
        } else if (const auto* removal = event.getIf<SharedVaultRecipientRemovalEvent>()) {
            std::erase_if(m_recipients, [removal](const auto& recipient) { return recipient.index == removal->idx(); });
            // A removed recipient keeps no rights, whatever comes after.
            m_ownerRecipientIndexes.erase(removal->idx());
        } else if (const auto* given = event.getIf<GiveSharedVaultOwnershipEvent>()) {
            m_ownerRecipientIndexes.insert(given->idx());
        } else if (const auto* taken = event.getIf<RemoveSharedVaultOwnershipEvent>()) {
            m_ownerRecipientIndexes.erase(taken->idx());
        }
    };
    // Numbered events first, then the queue, so changes not yet sent already show in the
    // recipients and rights.
    for (const auto& [index, event] : m_content.eventList) replay(event);
    for (const TessalyEvent& event : m_content.eventQueue) replay(event);
}

AccessLevel PersoSharedVaultOrchestrator::myAccessLevel() const
{
    return m_myRecipientIndex ? recipientAccessLevel(*m_myRecipientIndex) : AccessLevel(AccessLevel::ReaderAccess);
}

AccessLevel PersoSharedVaultOrchestrator::recipientAccessLevel(std::int64_t recipientIndex) const
{
    // An index that the log never added also answers reader, not an error.
    return m_ownerRecipientIndexes.contains(recipientIndex) ? AccessLevel(AccessLevel::OwnerAccess)
                                                            : AccessLevel(AccessLevel::ReaderAccess);
}

SharedChangesNotKept PersoSharedVaultOrchestrator::unsentChanges() const
{
    return unsentSharedChanges(m_content.eventList, m_content.eventQueue);
}

// Forms "<recipient>_<device>_<counter>", one above the highest counter known. For recipient 2 on
// device 3, with lastElementIndex 4 and "2_3_9" in the log, the result is "2_3_10".
std::string PersoSharedVaultOrchestrator::nextSharedElementID()
{
    const std::string recipientPart = m_myRecipientIndex ? std::to_string(*m_myRecipientIndex)
                                                         : provisionalRecipientPart(m_registration.syncID);
    // The closing "_" matters: without it, device 1's prefix "2_1" would also match "2_12_5", an
    // identifier of device 12.
    const std::string prefix = recipientPart + "_" + std::to_string(m_registration.currentDeviceIndex) + "_";
    std::int64_t highest = m_content.lastElementIndex;
    // Identifiers this device handed out before its file was rebuilt are in the log.
    const auto scan = [&](const TessalyEvent& event) {
        const auto* creation = event.getIf<CreationEvent>();
        if (!creation) return;
        // Counters under another prefix are ignored, so other recipients and devices do not push
        // this one up.
        if (const auto counter = counterAfterPrefix(creation->elId(), prefix)) highest = std::max(highest, *counter);
    };
    for (const auto& [index, event] : m_content.eventList) scan(event);
    for (const TessalyEvent& event : m_content.eventQueue) scan(event);
    // Stored at once, so a second call gives a new identifier even before the first one's creation
    // event is queued. It reaches the disk with the next write of the file.
    m_content.lastElementIndex = highest + 1;
    return prefix + std::to_string(highest + 1);
}

QCoro::Task<> PersoSharedVaultOrchestrator::cleanUpForRemoval()
{
    co_await cleanUpRemovedSharedVault(m_registration);
}

namespace {

QCoro::Task<> acknowledgeThenDeleteFile(PersoSharedVaultRegistration r)
{
    // The server comes first: if this call throws, the removal below is not reached and the file
    // remains as the mark of work to do.
    co_await tessalyApi()->acknowledgeSharedVaultRevocation(r.syncID, r.syncAuthCode, r.currentDeviceIndex,
                                                            r.serverId);
    co_await PersoSharedVaultPersistor::remove(r.vaultIndex, r.elId);
}

}  // namespace

QCoro::Task<> PersoSharedVaultOrchestrator::cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration)
{
    if (!PersoSharedVaultPersistor::hasFile(registration.vaultIndex, registration.elId)) co_return;
    // A failure leaves the file, so the clean-up is tried again next time.
    co_await attempt(acknowledgeThenDeleteFile(std::move(registration)), std::string(kCleanUpContext));
}

QCoro::Task<> PersoSharedVaultOrchestrator::onSharedVaultRevoked(PersoSharedVaultRegistration registration,
                                                                 SharedChangesNotKept unsent)
{
    // A personal vault missing from the list gets neither the message nor the drop event; the
    // clean-up below runs regardless.
    if (const auto vault = personalVault<PersoVaultOrchestrator>(registration.vaultIndex)) {
        tellSharedChangesDropped(std::move(unsent));
        // Only queued here, in memory: sending or saving the personal vault is left to its own
        // code. The registration is still needed, so it is moved only in the last call.
        vault->addEvent(SharedVaultDropEvent(registration.elId));
    }
    co_await cleanUpRemovedSharedVault(std::move(registration));
}

std::shared_ptr<PersoSharedVaultOrchestratorInterface> PersoSharedVaultOrchestratorFactory::open(
    PersoSharedVaultRegistration registration)
{
    // The caller must await initFromFile before relying on the content; until then isInitialized()
    // answers false.
    return std::make_shared<PersoSharedVaultOrchestrator>(std::move(registration));
}

std::shared_ptr<PersoSharedVaultOrchestratorInterface> PersoSharedVaultOrchestratorFactory::create(
    PersoSharedVaultRegistration registration, std::optional<std::string> name, std::string myName)
{
    return PersoSharedVaultOrchestrator::create(std::move(registration), std::move(name), std::move(myName));
}

QCoro::Task<> PersoSharedVaultOrchestratorFactory::cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration)
{
    // Lets callers that hold only the factory interface reach the static clean-up, which needs no
    // live shared vault object.
    co_await PersoSharedVaultOrchestrator::cleanUpRemovedSharedVault(std::move(registration));
}

}  // namespace tessaly
