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
#include "model/events/secure_code_events.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/api/connector/connector_api.h"
#include "platform/async/attempt.h"
#include "vaults/perso/duplicate_account.h"
#include "vaults/perso/element_routing.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

std::shared_ptr<const ProVaultStateUnlocked> ProVaultOrchestrator::requireUnlockedState() const
{
    auto state = unlockedState();
    if (!state || !m_session) throw VaultLockedException();
    return state;
}

std::shared_ptr<ProSharedVaultOrchestratorInterface> ProVaultOrchestrator::routedSharedVault(std::string_view id) const
{
    const std::string number = ElementIDX::parentSharedVaultID(id);
    std::int64_t sharedVaultId = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), sharedVaultId);
    auto vault = error == std::errc() && end == number.data() + number.size() ? sharedVault(sharedVaultId) : nullptr;
    if (!vault) throw StateError("Unknown shared vault " + number);
    return vault;
}

std::string ProVaultOrchestrator::newElementIDIn(const std::string& folderId)
{
    if (ElementIDX::isShared(folderId)) return routedSharedVault(folderId)->nextElementID();
    return session().content.nextElementID();
}

void ProVaultOrchestrator::queueRoutedNow(const std::string& id, TessalyEvent event)
{
    if (ElementIDX::isShared(id)) {
        routedSharedVault(id)->addEvent(std::move(event));
    } else {
        addEvent(std::move(event));
    }
}

QCoro::Task<> ProVaultOrchestrator::_applyAndSyncEventForSharedVault(std::int64_t sharedVaultId, TessalyEvent event,
                                                                     bool withSync)
{
    const auto alive = self();
    const auto vault = sharedVault(sharedVaultId);
    if (!vault) throw StateError("Unknown shared vault " + std::to_string(sharedVaultId));
    vault->addEvent(std::move(event));
    if (withSync) co_await _launchProSharedVaultSynchro(sharedVaultId);
}

QCoro::Task<> ProVaultOrchestrator::queueRouted(std::string id, TessalyEvent event, bool withSync)
{
    const auto alive = self();
    if (ElementIDX::isShared(id)) {
        co_await _applyAndSyncEventForSharedVault(routedSharedVault(id)->id(), std::move(event), withSync);
        co_return;
    }
    addEvent(std::move(event));
    if (withSync) co_await _launchProVaultSynchro();
}

QCoro::Task<> ProVaultOrchestrator::synchroniseContainerOf(std::string id)
{
    const auto alive = self();
    if (ElementIDX::isShared(id)) {
        co_await _launchProSharedVaultSynchro(routedSharedVault(id)->id());
    } else {
        co_await _launchProVaultSynchro();
    }
}

QCoro::Task<> ProVaultOrchestrator::rebuildAfter(QCoro::Task<> step, bool withStateRebuild)
{
    const auto alive = self();
    const Attempt<> done = co_await attempt(std::move(step));
    // A vault locked meanwhile publishes nothing more.
    if (withStateRebuild && m_session) rebuildFullState();
    done.rethrowIfFailed();
}

QCoro::Task<bool> ProVaultOrchestrator::createInternetAccount(std::string login, std::string name,
                                                              std::optional<std::string> note, std::string parentID,
                                                              std::string password,
                                                              std::optional<TotpUrlDescriptor> totp,
                                                              std::vector<std::string> urls, bool forceCreation)
{
    const auto alive = self();
    const auto state = requireUnlockedState();
    if (!forceCreation) {
        const CandidateInternetAccountState candidate{name, urls, login, password, note, totp};
        if (const auto same = findExactSameAccount(state->internetAccounts(), candidate)) {
            errorReporter().addLog("ProVaultEventsMethods.createInternetAccount: already exists with id " + same->id() +
                                   ", creation skipped");
            co_return false;
        }
    }
    const std::string elId = newElementIDIn(parentID);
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
    requireUnlockedState();
    const std::string elId = newElementIDIn(parentID);
    TessalyEvent event =
        SecureCodeCreationEvent(elId, std::move(name), std::move(code), idInLog(parentID), std::move(note));
    co_await rebuildAfter(queueRouted(parentID, std::move(event), true));
}

QCoro::Task<std::string> ProVaultOrchestrator::createFolder(std::string name, std::string parentID)
{
    const auto alive = self();
    requireUnlockedState();
    const std::string elId = newElementIDIn(parentID);
    TessalyEvent event = FolderCreationEvent(elId, std::move(name), idInLog(parentID));
    co_await rebuildAfter(queueRouted(parentID, std::move(event), true));
    co_return elId;
}

QCoro::Task<> ProVaultOrchestrator::deleteInternetAccount(std::string id, bool withSync,
                                                          std::optional<DateTime> deletedAt, bool withStateRebuild)
{
    const auto alive = self();
    requireUnlockedState();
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

QCoro::Task<DeletionStatus> ProVaultOrchestrator::deleteConnectorAccount(
    std::shared_ptr<const ConnectorAccountState> account, bool moveToRootIfNotDeleted, bool withSync,
    bool withRemoteDeletion, bool withStateRebuild)
{
    const auto alive = self();
    requireUnlockedState();
    DeletionStatus status = DeletionStatus::canceled;
    auto steps = [](ProVaultOrchestrator* vault, std::shared_ptr<const ConnectorAccountState> account,
                    bool moveToRoot, bool withSync, bool withRemoteDeletion, bool rebuild,
                    DeletionStatus* status) -> QCoro::Task<> {
        if (withRemoteDeletion) {
            // A partner that did not recognise the user answers an error: the account stays.
            *status = co_await connector_api::deleteAccountAndData(account->url(), account->login(),
                                                                   account->password());
            if (*status != DeletionStatus::done) {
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

}  // namespace tessaly
