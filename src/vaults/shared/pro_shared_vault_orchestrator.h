#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base64_key_pair.h"
#include "model/events/tessaly_event.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/pro/pro_shared_vault_orchestrator_interface.h"
#include "vaults/pro/unsent_events.h"

namespace tessaly {

// The live object of one professional shared vault inside an unlocked professional vault: its
// decrypted content, its key, the server's stamp of the content it holds, and the events made on
// this device that the organisation server has not accepted yet.
class ProSharedVaultOrchestrator final : public ProSharedVaultOrchestratorInterface,
                                         public std::enable_shared_from_this<ProSharedVaultOrchestrator> {
public:
    ProSharedVaultOrchestrator(std::int64_t id, std::string name, AccessLevel accessLevel, std::string lastUpdatedAt,
                               std::string secretKey, RawProSharedVaultContent rawContent, std::string encryptedKey);

    // Opens the sealed key with the vault's sharing key pair, then the content with the key.
    // SharedVaultSecretKeyDecryptionError (reported first) or
    // UnableToDecryptProSharedVaultException for what does not open.
    static std::shared_ptr<ProSharedVaultOrchestrator> fromRemoteData(const ProSharedVaultRemoteData& remoteData,
                                                                      const Base64KeyPair& sharingKeyPair);

    std::int64_t id() const override { return m_id; }
    std::string name() const override { return m_name; }
    std::optional<AccessLevel> accessLevel() const override { return m_accessLevel; }
    const RawProSharedVaultContent& content() const override { return m_rawContent; }
    void updateFromRemoteData(const ProSharedVaultRemoteData& remoteData) override;
    // Runs under the sync lock its driver holds. Applies the events no run applied yet, takes the
    // server's content when its stamp moved (dropping the events an upload whose reply was lost
    // brought there, renumbering the other queued creations after the server's counter), and
    // uploads when something was queued. OutdatedDataException when another device uploaded in
    // between: the queue stays for the next run. An upload refused for the user's access level
    // drops what it carried and takes the server's content: a reader's edits are never taken,
    // and kept they would fail every run.
    QCoro::Task<> synchroniseSharedVault(std::shared_ptr<TessalyProApi> proApi,
                                         PasswordOccurrences passwordOccurenceMap) override;
    ProSharedVaultRemoteData getCachableSharedVaultData() const override;
    SharedChangesNotKept unsentChanges() const override { return changesOf(m_queue.size()); }
    std::size_t unsentChangeCount() const override { return m_queue.size(); }
    std::vector<std::string> unsentChangeIds() const override { return m_queue.ids(); }
    std::size_t takeBackUnsentChanges(const std::vector<std::string>& ids) override;
    void statePublished() override { m_queue.shown(); }
    UnsentEvents queuedChanges() const override { return m_queue; }
    void restoreUnsentChanges(UnsentEvents earlier, const std::string& writer) override;

    // Queues an event with inner identifiers; the next synchronisation applies and uploads it.
    void addEvent(TessalyEvent event) override { m_queue.add(std::move(event)); }
    const std::vector<TessalyEvent>& eventQueue() const noexcept { return m_queue.events(); }
    const std::string& lastUpdatedAt() const noexcept { return m_lastUpdatedAt; }
    // The shared vault's key sealed to a colleague's sharing public key: how it is given.
    std::string sealKeyTo(const std::string& publicKeyBase64) const;
    // A new inner element identifier.
    std::string nextElementID() override { return m_rawContent.nextElementID(); }

private:
    // The content under the vault's key, its text in clear wiped once encrypted.
    std::string encryptedContent() const;
    // Takes the server's newer content; the first `sent` queued events are replayed on it. Answers
    // how many of them still need uploading.
    std::size_t adoptServerContent(const ProSharedVaultRemoteData& remote, std::size_t sent, const std::string& writer);
    // The first `count` queued events, told as the user reads them: each element under the name
    // `shownAfter` gives it, when given and it has the element.
    SharedChangesNotKept changesOf(std::size_t count, const RawProSharedVaultContent* shownAfter = nullptr) const;
    // The server refused the first `sent` queued events for the user's access level: they go, and
    // the server's content is held. What went, to tell the user.
    SharedChangesNotKept dropRefused(const ProSharedVaultRemoteData& remote, std::size_t sent);

    const std::int64_t m_id;
    std::string m_name;
    AccessLevel m_accessLevel;
    std::string m_lastUpdatedAt;
    // Wiped when the shared vault goes, with the professional vault's lock.
    const SecretText m_secretKey;
    RawProSharedVaultContent m_rawContent;
    UnsentEvents m_queue;
    // The content without any queued event, while some are applied to m_rawContent: what a save
    // taken back returns to.
    std::optional<RawProSharedVaultContent> m_contentWithoutQueue;
    // The last event of an upload that got no answer: it and those before it may be on the
    // server, and are never taken back.
    std::optional<std::string> m_uploadInDoubt;
    const std::string m_encryptedKey;
};

// The factory the professional vault builds its shared vaults with.
QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> openProSharedVault(ProSharedVaultRemoteData remoteData,
                                                                                    Base64KeyPair sharingKeyPair);

}  // namespace tessaly
