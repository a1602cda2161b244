/*
 * Deletes personal and professional vaults from this device and renames personal ones, wrapping
 * that work in the loader, the error reports and the caller's callbacks. The story functions ask
 * for confirmation or check the name, run a helper coroutine through attempt(), which turns an
 * exception into a value, and then pick the callback. Personal vaults go through
 * subStoryRevokeAndDeletePersoVault, whichever story started the deletion. The vault list
 * orchestrator is the shared state: the helpers copy its raw list, edit the copy, set it back and
 * persist it.
 */
#include "vaults/perso/vault_removal.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/clear_local_vault_data.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_list_entries.h"

namespace tessaly {

namespace {

// Edits the raw list alone; the caller still has to call removePersoVault and recomputeState. An
// index without an entry changes nothing, yet the list is written again.
QCoro::Task<> removeFromVaultList(std::int64_t index)
{
    VaultListOrchestrator& list = vaultListOrchestrator();
    PersistableVaultList stored = list.rawVaultList();
    std::erase_if(stored.persoVaultList,
                  [index](const PersoVaultPublicDescription& description) { return description.index == index; });
    // Passed before the next line moves the copy away.
    list.setRawVaultList(stored);
    co_await RawVaultListPersistor::persist(std::move(stored));
}

// Catches nothing: when a deletion throws, hideLoader is skipped here and storyDeleteUnlockedVault
// calls it instead.
QCoro::Task<> deleteCurrentVault(CurrentVault current)
{
    showLoader();
    if (current.isPro) co_await subStoryRevokeAndDeleteProVault(current.index, false);
    else co_await subStoryRevokeAndDeletePersoVault(current.index);
    hideLoader();
}

// False when the user declined.
QCoro::Task<bool> deleteLockedVault(VaultPublicDescription description, ConfirmDeletion confirmPersoDeletion,
                                    ConfirmDeletion confirmProDeletion)
{
    // description is a by-value parameter kept in the coroutine frame, so this pointer stays valid
    // across the awaits below.
    if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&description)) {
        auto confirming = confirmPersoDeletion();
        // Asked before showLoader, so a refusal returns with no loader to hide.
        if (!co_await std::move(confirming)) co_return false;
        showLoader();
        co_await subStoryRevokeAndDeletePersoVault(perso->index);
    } else {
        auto confirming = confirmProDeletion();
        if (!co_await std::move(confirming)) co_return false;
        showLoader();
        co_await subStoryRevokeAndDeleteProVault(std::get<ProVaultPublicDescription>(description).index(), true);
    }
    hideLoader();
    co_return true;
}

// Matches by index, not by name: with entries 1 and 2 and vaultIndex 2, entry 2 is replaced whole
// and entry 1 is kept.
QCoro::Task<> renameInVaultList(std::string name, std::int64_t vaultIndex)
{
    VaultListOrchestrator& list = vaultListOrchestrator();
    PersistableVaultList stored = list.rawVaultList();
    for (PersoVaultPublicDescription& description : stored.persoVaultList) {
        if (description.index == vaultIndex) description = PersoVaultPublicDescription{vaultIndex, name};
    }
    list.setRawVaultList(stored);
    co_await RawVaultListPersistor::persist(std::move(stored));
    // Not reached when persist throws; the exception then goes to storyRenamePersoVault.
    list.recomputeState();
}

}  // namespace

QCoro::Task<> subStoryRevokeAndDeletePersoVault(std::int64_t index)
{
    errorReporter().addLog("subStoryRevokeAndDeletePersoVault");
    const auto vault = personalVault<PersoVaultOrchestrator>(index);
    if (!vault) co_return;
    // A locked vault skips the revocation and leaves the synchronisation indicator alone.
    if (vault->isUnlocked()) {
        syncLoaderStart();
        // Offline, or refused: the device still forgets the vault, and the indicator says that the
        // other devices and the server were not told.
        const Attempt<> left = co_await attempt(vault->revokeThisDevice(), "subStoryRevokeAndDeletePersoVault");
        if (left.succeeded()) syncLoaderSuccess();
        else syncLoaderFailure();
    }
    // Unlike the revocation, a failure from here on goes to the caller. Clearing comes before the
    // list changes, so if it throws the vault is still listed and can be deleted again.
    co_await subStoryClearAllLocalVaultData(index);
    co_await removeFromVaultList(index);
    unsetCurrentVault(index, false);
    vaultListOrchestrator().removePersoVault(index);
    vaultListOrchestrator().recomputeState();
    // Last, because locking an unlocked vault restarts the app: the data and the list file must be
    // dealt with by then.
    co_await vault->lock();
}

// A refusal calls neither callback. The current vault is read after the answer, so the one deleted
// is the one current at that moment.
QCoro::Task<> storyDeleteUnlockedVault(std::function<void()> onError, std::function<void()> onDeleted,
                                       ConfirmDeletion confirm)
{
    errorReporter().addLog("storyDeleteUnlockedVault");
    auto confirming = confirm();
    if (!co_await std::move(confirming)) co_return;
    const auto current = currentVault().value();
    if (!current) {
        // Nothing was asked of the loader yet; the missing vault is still a failure to show.
        errorReporter().reportException(std::make_exception_ptr(std::runtime_error("No current vault")),
                                        "storyDeleteUnlockedVault");
        onError();
        co_return;
    }
    const Attempt<> deleted = co_await attempt(deleteCurrentVault(*current));
    if (deleted.succeeded()) {
        onDeleted();
        co_return;
    }
    // The exception jumped over the hideLoader in deleteCurrentVault.
    hideLoader();
    errorReporter().reportException(deleted.failure(), "storyDeleteUnlockedVault");
    onError();
}

QCoro::Task<> storyDeleteLockedVault(std::function<void()> onError, std::function<void()> onDeleted,
                                     ConfirmDeletion confirmPersoDeletion, ConfirmDeletion confirmProDeletion,
                                     VaultPublicDescription description)
{
    errorReporter().addLog("storyDeleteLockedVault");
    auto deleting = deleteLockedVault(std::move(description), std::move(confirmPersoDeletion),
                                      std::move(confirmProDeletion));
    // The confirmation runs inside the attempt too, so an exception from the question also ends in
    // onError.
    const Attempt<bool> deleted = co_await attempt(std::move(deleting));
    if (deleted.succeeded()) {
        // Success with false means the user declined: no callback is called.
        if (deleted.value()) onDeleted();
        co_return;
    }
    hideLoader();
    errorReporter().reportException(deleted.failure(), "storyDeleteLockedVault");
    onError();
}

QCoro::Task<> storyRenamePersoVault(std::string name, std::function<void()> onError,
                                    std::function<void()> onRenamed, std::function<void()> onNameTaken,
                                    std::int64_t vaultIndex)
{
    errorReporter().addLog("storyRenamePersoVault");
    // Checked before the loader and the indicator start, so a taken name leaves both untouched.
    if (vaultListOrchestrator().isVaultNameTaken(name)) {
        onNameTaken();
        co_return;
    }
    showLoader();
    syncLoaderStart();
    const Attempt<> renamed = co_await attempt(renameInVaultList(std::move(name), vaultIndex));
    if (renamed.succeeded()) {
        // Runs while the loader is still shown; on failure the loader is hidden before onError.
        onRenamed();
        hideLoader();
        syncLoaderSuccess();
        co_return;
    }
    hideLoader();
    syncLoaderFailure();
    errorReporter().reportException(renamed.failure(), "storyRenamePersoVault");
    onError();
}

}  // namespace tessaly
