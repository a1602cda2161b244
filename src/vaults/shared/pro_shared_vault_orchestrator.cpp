#include "vaults/shared/pro_shared_vault_orchestrator.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/state_error.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/shared/changed_element_names.h"

namespace tessaly {

namespace {

// The content a "formatK002" text holds under the Base64 key, or none when it does not open.
std::optional<RawProSharedVaultContent> openProSharedContent(const std::string& encryptedData,
                                                             const std::string& secretKey)
{
    Bytes key = base64Decode(secretKey);
    DecryptionResult opened = TessalyCryptographyV2::decryptWithSecretKey(encryptedData, key);
    sodiumWipe(key);
    if (!opened.authenticationSuccess || !opened.value) return std::nullopt;
    const SecretText document(std::move(*opened.value));
    return RawProSharedVaultContent::fromJson(json::parseObject(document.text()));
}

template <class Element>
const std::string* firstName(const std::vector<Element>& elements)
{
    return elements.empty() ? nullptr : &elements.front().name;
}

}  // namespace

ProSharedVaultOrchestrator::ProSharedVaultOrchestrator(std::int64_t id, std::string name, AccessLevel accessLevel,
                                                       std::string lastUpdatedAt, std::string secretKey,
                                                       RawProSharedVaultContent rawContent, std::string encryptedKey)
    : m_id(id)
    , m_name(std::move(name))
    , m_accessLevel(accessLevel)
    , m_lastUpdatedAt(std::move(lastUpdatedAt))
    , m_secretKey(std::move(secretKey))
    , m_rawContent(std::move(rawContent))
    , m_encryptedKey(std::move(encryptedKey))
{
}

std::shared_ptr<ProSharedVaultOrchestrator> ProSharedVaultOrchestrator::fromRemoteData(
    const ProSharedVaultRemoteData& remoteData, const Base64KeyPair& sharingKeyPair)
{
    SecretText secretKey;
    try {
        secretKey = SecretText(TessalyCryptographyV2::decryptWithPrivateKey(remoteData.encryptedKey, sharingKeyPair));
    } catch (...) {
        errorReporter().reportException(std::current_exception(),
                                        "ProSharedVaultOrchestrator.fromRemoteData secret key decryption");
        throw SharedVaultSecretKeyDecryptionError(std::to_string(remoteData.id));
    }
    std::optional<RawProSharedVaultContent> content = openProSharedContent(remoteData.encryptedData, secretKey.text());
    if (!content) throw UnableToDecryptProSharedVaultException(remoteData.id, remoteData.name);
    return std::make_shared<ProSharedVaultOrchestrator>(remoteData.id, remoteData.name, remoteData.accessLevel,
                                                        remoteData.lastUpdatedAt, std::string(secretKey.text()),
                                                        std::move(*content), remoteData.encryptedKey);
}

void ProSharedVaultOrchestrator::updateFromRemoteData(const ProSharedVaultRemoteData& remoteData)
{
    m_name = remoteData.name;
    m_accessLevel = remoteData.accessLevel;
}

ProSharedVaultRemoteData ProSharedVaultOrchestrator::getCachableSharedVaultData() const
{
    return ProSharedVaultRemoteData{m_id, m_name, m_accessLevel, encryptedContent(), m_encryptedKey, m_lastUpdatedAt};
}

std::string ProSharedVaultOrchestrator::encryptedContent() const
{
    Bytes key = base64Decode(m_secretKey.text());
    const SecretText plain(json::serialize(m_rawContent.toJson()));
    std::string encryptedData = TessalyCryptographyV2::encryptWithSecretKey(plain.text(), key);
    sodiumWipe(key);
    return encryptedData;
}

std::string ProSharedVaultOrchestrator::sealKeyTo(const std::string& publicKeyBase64) const
{
    return TessalyCryptographyV2::encryptWithPublicKey(m_secretKey.text(), publicKeyBase64);
}

QCoro::Task<> ProSharedVaultOrchestrator::synchroniseSharedVault(std::shared_ptr<TessalyProApi> proApi,
                                                                 PasswordOccurrences passwordOccurenceMap)
{
    const auto alive = shared_from_this();
    const std::string writer = sharedVaultWriter(proApi->description().deviceId(), proApi->description().email());
    // Each event is applied once: a run that failed after applying keeps them applied.
    {
        if (m_queue.applied == 0 && !m_queue.empty()) m_contentWithoutQueue = m_rawContent;
        RawProSharedVaultContent::EventRun run(m_rawContent);
        while (m_queue.applied < m_queue.size()) {
            run.apply(m_queue.events()[m_queue.applied]);
            ++m_queue.applied;
        }
    }
    // What this run uploads; an event queued while it waits for the server stays for the next.
    std::size_t sent = m_queue.size();

    const ProSharedVaultRemoteData remote = co_await proApi->getSharedVaultData(m_id);
    if (remote.lastUpdatedAt != m_lastUpdatedAt) sent = adoptServerContent(remote, sent, writer);
    if (sent == 0) co_return;

    m_queue.markUpload(m_rawContent.lastReadJson, writer, sent);
    m_uploadInDoubt = m_queue.ids()[sent - 1];
    std::string encryptedData = encryptedContent();
    QCoro::Task<std::string> upload =
        proApi->updateSharedVaultData(m_rawContent.getContentDetailsForServerView(), m_lastUpdatedAt,
                                      std::move(encryptedData), m_id, m_rawContent.getStats(passwordOccurenceMap));
    Attempt<std::string> uploaded = co_await attempt(std::move(upload));
    if (uploaded.failureAs<SharedVaultInsufficientRightsException>()) {
        addSharedChangesNotKept(dropRefused(remote, sent));
        co_return;
    }
    m_lastUpdatedAt = uploaded.takeValue();
    m_uploadInDoubt.reset();
    // Only appending and taking back events after them touched the queue meanwhile: the
    // uploaded events are its first ones.
    m_queue.forgetFirst(sent);
    if (m_queue.applied == 0) m_contentWithoutQueue.reset();
}

std::size_t ProSharedVaultOrchestrator::takeBackUnsentChanges(const std::vector<std::string>& ids)
{
    // An upload that got no answer may have brought its events to the server: they stay, so that
    // a copy naming them is recognised, and their saves were told saved.
    const std::vector<std::string>& queued = m_queue.ids();
    std::size_t free = 0;
    if (m_uploadInDoubt) {
        const auto last = std::find(queued.begin(), queued.end(), *m_uploadInDoubt);
        if (last != queued.end()) free = static_cast<std::size_t>(last - queued.begin()) + 1;
    }
    // Sets: emptying a large trash takes back as many changes as it queued.
    const std::unordered_set<std::string_view> asked(ids.begin(), ids.end());
    std::vector<std::string> takenBack;
    for (std::size_t i = free; i < queued.size(); ++i) {
        if (asked.contains(queued[i])) takenBack.push_back(queued[i]);
    }
    if (takenBack.empty()) return 0;
    if (m_queue.takeBack(takenBack) > 0 && m_contentWithoutQueue) {
        // Identifiers handed out are never handed out again.
        RawProSharedVaultContent content = *m_contentWithoutQueue;
        content.lastElementID = std::max(content.lastElementID, m_rawContent.lastElementID);
        // The changes left that it showed, saved ones among them, stay shown.
        {
            RawProSharedVaultContent::EventRun run(content);
            for (std::size_t i = 0; i < m_queue.applied; ++i) run.apply(m_queue.events()[i]);
        }
        m_rawContent = std::move(content);
        if (m_queue.applied == 0) m_contentWithoutQueue.reset();
    }
    return takenBack.size();
}

void ProSharedVaultOrchestrator::restoreUnsentChanges(UnsentEvents earlier, const std::string& writer)
{
    if (!m_queue.empty()) throw StateError("Unsent changes are put back only on an empty queue");
    // Sent before by an upload whose reply never came: the content holds them.
    earlier.forgetFirst(earlier.heldBy(m_rawContent.lastReadJson, writer));
    if (earlier.empty()) return;
    std::int64_t counter = m_rawContent.lastElementID;
    RemappedIds renumbering;
    earlier.renumberFrom(0, counter, renumbering);
    RawProSharedVaultContent content = m_rawContent;
    {
        RawProSharedVaultContent::EventRun run(content);
        for (const TessalyEvent& event : earlier.events()) {
            try {
                run.apply(event);
            } catch (const std::exception&) {
                errorReporter().reportException(std::current_exception(), "ProSharedVaultOrchestrator.restoreUnsentChanges");
            }
        }
    }
    content.lastElementID = std::max(counter, content.lastElementID);
    m_contentWithoutQueue = std::move(m_rawContent);
    m_rawContent = std::move(content);
    const std::size_t applied = earlier.size();
    m_queue.prepend(std::move(earlier));
    m_queue.applied = applied;
}

SharedChangesNotKept ProSharedVaultOrchestrator::dropRefused(const ProSharedVaultRemoteData& remote, std::size_t sent)
{
    std::optional<RawProSharedVaultContent> content = openProSharedContent(remote.encryptedData, m_secretKey.text());
    if (!content) throw UnableToDecryptProSharedVaultException(remote.id, remote.name);
    // Named as the user finds them once the server's copy shows.
    SharedChangesNotKept refused = changesOf(sent, &*content);
    refused.sharedVaultName = remote.name;
    refused.reason = SharedChangesNotKeptReason::accessChanged;
    m_queue.forgetFirst(sent);
    m_uploadInDoubt.reset();
    // Identifiers handed out meanwhile are never handed out again.
    content->lastElementID = std::max(content->lastElementID, m_rawContent.lastElementID);
    m_rawContent = std::move(*content);
    // Events queued during the upload were made on the content shown; the next run applies them.
    m_queue.applied = 0;
    m_contentWithoutQueue.reset();
    m_name = remote.name;
    m_accessLevel = remote.accessLevel;
    m_lastUpdatedAt = remote.lastUpdatedAt;
    return refused;
}

SharedChangesNotKept ProSharedVaultOrchestrator::changesOf(std::size_t count,
                                                          const RawProSharedVaultContent* shownAfter) const
{
    SharedChangesNotKept changes;
    changes.sharedVaultName = m_name;
    changes.singleElement = m_rawContent.isOneElementVault.value_or(false);
    changes.changeCount = std::min(count, m_queue.size());
    for (std::size_t i = 0; i < changes.changeCount; ++i) {
        const TessalyEvent& event = m_queue.events()[i];
        std::optional<std::string> name = shownAfter ? nameInContent(*shownAfter, event) : std::nullopt;
        if (!name) name = elementName(m_rawContent, event);
        if (name && std::find(changes.elementNames.begin(), changes.elementNames.end(), *name) ==
                        changes.elementNames.end()) {
            changes.elementNames.push_back(*name);
        }
    }
    // A shared vault of one element is named after it, whatever the changes were.
    if (changes.singleElement && changes.elementNames.empty()) {
        for (const std::string* name : {firstName(m_rawContent.internetAccountList),
                                         firstName(m_rawContent.secureCodeList),
                                         firstName(m_rawContent.connectorAccountList)}) {
            if (name) {
                changes.elementNames.push_back(*name);
                break;
            }
        }
    }
    return changes;
}

std::size_t ProSharedVaultOrchestrator::adoptServerContent(const ProSharedVaultRemoteData& remote, std::size_t sent,
                                                           const std::string& writer)
{
    std::optional<RawProSharedVaultContent> content = openProSharedContent(remote.encryptedData, m_secretKey.text());
    if (!content) throw UnableToDecryptProSharedVaultException(remote.id, remote.name);
    // An upload whose reply was lost is there already: replayed, it would undo what others did since.
    const std::size_t alreadyHeld = std::min(m_queue.heldBy(content->lastReadJson, writer), sent);
    m_queue.forgetFirst(alreadyHeld);
    // The server's copy tells which of them it holds: the rest never reached it.
    m_uploadInDoubt.reset();
    sent -= alreadyHeld;
    // Every queued event, those queued while the server answered too, takes the numbers after the
    // server's counter; the screens may still name the former ones until the next state.
    std::int64_t counter = content->lastElementID;
    RemappedIds renumbering;
    m_queue.renumberFrom(0, counter, renumbering);
    m_queue.renumberUnshown(renumbering);
    if (sent > 0) {
        m_contentWithoutQueue = *content;
    } else {
        m_contentWithoutQueue.reset();
    }
    {
        RawProSharedVaultContent::EventRun run(*content);
        for (std::size_t i = 0; i < sent; ++i) run.apply(m_queue.events()[i]);
    }
    // Above every number handed out so far, so that none is handed out twice.
    content->lastElementID = std::max(counter, m_rawContent.lastElementID);
    m_rawContent = std::move(*content);
    m_queue.applied = sent;
    m_name = remote.name;
    m_accessLevel = remote.accessLevel;
    m_lastUpdatedAt = remote.lastUpdatedAt;
    return sent;
}

QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> openProSharedVault(ProSharedVaultRemoteData remoteData,
                                                                                    Base64KeyPair sharingKeyPair)
{
    co_return ProSharedVaultOrchestrator::fromRemoteData(remoteData, sharingKeyPair);
}

}  // namespace tessaly
