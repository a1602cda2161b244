#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "core/base64_key_pair.h"
#include "model/pro/access_level.h"
#include "model/pro/pro_shared_vault_remote_data.h"
#include "model/pro/raw_pro_shared_vault_content.h"
#include "model/events/tessaly_event.h"
#include "model/pro/vault_stats.h"
#include "state/sharing/shared_changes_not_kept.h"
#include "vaults/pro/unsent_events.h"

namespace tessaly {

class ProVaultOrchestrator;
class TessalyProApi;

// One professional shared vault as its professional vault's orchestrator drives it: its content,
// its name and access level from the server's list, and its own synchronisation. The shared
// vault orchestration implements it and installs its factory.
class ProSharedVaultOrchestratorInterface {
public:
    virtual ~ProSharedVaultOrchestratorInterface() = default;

    virtual std::int64_t id() const = 0;
    virtual std::string name() const = 0;
    // None while the server has not said.
    virtual std::optional<AccessLevel> accessLevel() const = 0;
    virtual const RawProSharedVaultContent& content() const = 0;
    // A new identifier from its content's counter, which moves at once and never back.
    virtual std::string nextElementID() = 0;
    // Appends to its queue of unsent events (identifiers inside the shared vault); its next
    // synchronisation uploads it.
    virtual void addEvent(TessalyEvent event) = 0;
    // The name and the level from the server's list; content, key and queue are kept.
    virtual void updateFromRemoteData(const ProSharedVaultRemoteData& remoteData) = 0;
    // Uploads its queue and brings its content up to date. SharedVaultAccessRevokedException when
    // the user lost access. Changes the user's access level no longer allows are dropped for the
    // server's copy, and the user is told (sharedChangesNotKept).
    virtual QCoro::Task<> synchroniseSharedVault(std::shared_ptr<TessalyProApi> proApi,
                                                 PasswordOccurrences passwordOccurenceMap) = 0;
    // What the offline copy keeps of it.
    virtual ProSharedVaultRemoteData getCachableSharedVaultData() const = 0;
    // The changes queued that the server has not accepted: its name, the elements they are about
    // and how many they are (the reason is the caller's to tell).
    virtual SharedChangesNotKept unsentChanges() const { return {}; }
    // How many they are.
    virtual std::size_t unsentChangeCount() const { return 0; }
    // The identities of the queued changes, oldest first.
    virtual std::vector<std::string> unsentChangeIds() const { return {}; }
    // A save that is told failed takes back what it queued: those of `ids` still queued go, and
    // the content no longer shows them. Kept, they would otherwise be sent later.
    // Those an upload without an answer carried stay: the server may hold them. How many went.
    virtual std::size_t takeBackUnsentChanges(const std::vector<std::string>& /*ids*/) { return 0; }
    // Its queue as it stands, for the offline copy: what it holds survives a lock, a quit or a kill.
    virtual UnsentEvents queuedChanges() const { return {}; }
    // Puts back, on a shared vault whose queue is empty, the changes an earlier session kept at
    // rest: those its content already holds (the mark of `writer`) are dropped, the creations of
    // the others take the numbers after its counter, and they are applied to its content.
    virtual void restoreUnsentChanges(UnsentEvents /*earlier*/, const std::string& /*writer*/) {}
    // A state of the vault showing its current content is published: events queued from now on
    // name the identifiers of that content.
    virtual void statePublished() {}
};

// What a user writes under in a shared vault's document: this user on this device, as two
// colleagues may share a device, and a user several devices.
inline std::string sharedVaultWriter(const std::string& deviceId, const std::string& email)
{
    return deviceId + "/" + email;
}

// Builds a shared vault's orchestrator from the server's data, opening its key with the vault's
// sharing key pair. Raises SharedVaultSecretKeyDecryptionError or
// UnableToDecryptProSharedVaultException for what does not open.
using ProSharedVaultFactory = std::function<QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>>(
    ProSharedVaultRemoteData remoteData, Base64KeyPair sharingKeyPair)>;

// What the professional vault asks of the shared vault and Shamir orchestration, installed at
// start-up. Without a factory every shared vault fails to build (and is left out with a report);
// the Shamir steps do nothing until installed.
struct ProVaultOrchestrationHooks {
    ProSharedVaultFactory createSharedVault;
    // The user leaves a shared vault whose content cannot be opened.
    std::function<QCoro::Task<>(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId)>
        leaveSharedVault;
    std::function<QCoro::Task<>(std::shared_ptr<ProVaultOrchestrator> vault)> refetchShamirRecoveriesToApprove;
    std::function<QCoro::Task<>(std::shared_ptr<ProVaultOrchestrator> vault)> refetchShamirConfigChangesToApprove;
    // Started without waiting after a synchronisation, awaited after a password change.
    std::function<QCoro::Task<>(std::shared_ptr<ProVaultOrchestrator> vault, bool forceNewSplit,
                                bool forceConfigCheck)>
        setupShamirBackupSilently;
    // Creates a shared vault of that name on the organisation server, placed at the vault's root,
    // and adds it to the vault without a rebuild; its server identifier.
    std::function<QCoro::Task<std::int64_t>(std::shared_ptr<ProVaultOrchestrator> vault, std::string name)>
        createSharedFolder;
    // Renames the shared vault on the organisation server and in the vault.
    std::function<QCoro::Task<>(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId,
                                std::string name)>
        renameSharedVault;
    // Deletes the shared vault on the organisation server and from the vault, without a rebuild
    // (emptying a trash that holds the whole shared vault).
    std::function<QCoro::Task<>(std::shared_ptr<ProVaultOrchestrator> vault, std::int64_t sharedVaultId)>
        deleteSharedVault;
    // The navigation back to the root page before a revoked vault is deleted.
    std::function<QCoro::Task<>()> onProVaultRevokedUIEffect;
};

ProVaultOrchestrationHooks& proVaultOrchestrationHooks();

}  // namespace tessaly
