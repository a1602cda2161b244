#include "vaults/shared/shared_vault_stories.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "model/views/internet_account_state.h"
#include "state/folder_tree/folder_trees.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/current_vault_values.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_methods.h"

namespace tessaly {

namespace {

// The number of a professional shared vault: the part before the first "/" without its "sv".
std::int64_t proSharedVaultNumber(const std::string& elementId)
{
    const std::string prefix = ElementIDX::parentSharedVaultID(elementId);
    const std::string digits = prefix.starts_with("sv") ? prefix.substr(2) : prefix;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        throw std::invalid_argument("Not an element of a professional shared vault");
    }
    return number;
}

// The orchestrator of the current vault, of one kind or the other; a failure without one.
struct CurrentVaultOrchestrator {
    std::shared_ptr<ProVaultOrchestrator> pro;
    std::shared_ptr<PersoVaultOrchestrator> perso;
};

CurrentVaultOrchestrator requireCurrentVaultOrchestrator()
{
    const std::optional<CurrentVault> current = currentVault().value();
    if (!current) throw StateError("No current vault");
    CurrentVaultOrchestrator found;
    if (current->isPro) {
        found.pro = proVault<ProVaultOrchestrator>(current->index);
    } else {
        found.perso = personalVault<PersoVaultOrchestrator>(current->index);
    }
    if (!found.pro && !found.perso) throw StateError("No vault orchestrator at this index");
    return found;
}

QCoro::Task<> leaveCurrentVaultsSharedVault(std::string elementId)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    if (vault.pro) {
        co_await leaveProSharedVault(vault.pro, proSharedVaultNumber(elementId));
        co_return;
    }
    const std::optional<std::int64_t> mine = vault.perso->sharedVaultMyRecipientIndex(elementId);
    co_await vault.perso->removeRecipientFromSharedVault(std::move(elementId), mine);
}

QCoro::Task<> deleteCurrentVaultsSharedVault(std::string elementId)
{
    const CurrentVaultOrchestrator vault = requireCurrentVaultOrchestrator();
    if (vault.pro) {
        co_await deleteProSharedVault(vault.pro, proSharedVaultNumber(elementId));
        co_return;
    }
    co_await vault.perso->deleteSharedVaultForAllRecipients(std::move(elementId));
}

// Tells the screen how a failed story ended: its own exception, or nothing.
template <typename Request>
void tellFailure(const Request& request, const Attempt<>& done)
{
    if (const auto* own = done.failureAs<TessalyException>()) {
        request.onUserError(*own);
    } else {
        request.onError();
    }
}

// Logs, runs the operation between the loader and the synchronisation indicator, and reports a
// failure under the story's name; answers how it ended.
QCoro::Task<Attempt<>> runSharedVaultStory(QCoro::Task<> operation, std::string storyName, std::string logLine)
{
    errorReporter().addLog(logLine);
    showLoader();
    syncLoaderStart();
    Attempt<> done = co_await attempt(std::move(operation));
    hideLoader();
    if (done.succeeded()) {
        syncLoaderSuccess();
    } else {
        syncLoaderFailure();
        errorReporter().reportException(done.failure(), storyName);
    }
    co_return done;
}

QCoro::Task<> runLeaveStory(LeaveSharedVaultRequest request, std::string storyName, std::string logLine)
{
    QCoro::Task<> leaving = leaveCurrentVaultsSharedVault(request.elementId);
    const Attempt<> done = co_await runSharedVaultStory(std::move(leaving), std::move(storyName), std::move(logLine));
    if (done.succeeded()) {
        request.onSuccess();
    } else {
        request.onError();
    }
}

// After the guards: the confirmation, then the deletion.
QCoro::Task<> runDeleteStory(std::string elementId, DeleteSharedVaultRequest request, std::string storyName,
                             std::string logLine)
{
    if (!co_await request.confirm()) co_return;
    QCoro::Task<> deleting = deleteCurrentVaultsSharedVault(std::move(elementId));
    const Attempt<> done = co_await runSharedVaultStory(std::move(deleting), std::move(storyName), std::move(logLine));
    if (done.succeeded()) {
        request.onSuccess();
    } else {
        tellFailure(request, done);
    }
}

QCoro::Task<> createPersoSharedFolder(std::shared_ptr<PersoVaultOrchestrator> vault, PersoSharedVaultForm form,
                                      std::optional<std::string> parentID)
{
    // Named first: a converted temporary inside a co_await is destroyed twice by GCC 12.
    std::optional<std::string> name = std::move(form.vaultName);
    co_await vault->createSharedVault(std::move(name), std::move(form.myName), std::move(parentID));
}

}  // namespace

QCoro::Task<> storyDeleteSharedCredential(std::shared_ptr<const CredentialElementState> element,
                                          DeleteSharedVaultRequest request)
{
    const auto* account = dynamic_cast<const InternetAccountState*>(element.get());
    if (account && account->totp()) {
        request.onRefusedForTotp();
        co_return;
    }
    std::string logLine = "storyDeleteSharedCredential: credential=" + element->name() + ", credentialId=" + element->id();
    std::string storyName = "storyDeleteSharedCredential";
    co_await runDeleteStory(element->id(), std::move(request), std::move(storyName), std::move(logLine));
}

QCoro::Task<> storyDeleteSharedFolder(std::string folderId, DeleteSharedVaultRequest request)
{
    const TrashedSharedVaultContent trashed = trashedContentOfSharedVault(folderId);
    if (trashed.hasAtLeastOneTotp()) {
        request.onRefusedForTotp();
        co_return;
    }
    std::string folderName = folderId;
    for (const auto& folder : trashed.folders) {
        if (folder.id == folderId) folderName = folder.name;
    }
    std::string logLine = "storyDeleteSharedFolder: folderName=" + folderName + ", folderId=" + folderId;
    std::string storyName = "storyDeleteSharedFolder";
    co_await runDeleteStory(std::move(folderId), std::move(request), std::move(storyName), std::move(logLine));
}

QCoro::Task<> storyLeaveSharedVault(LeaveSharedVaultRequest request)
{
    std::string logLine = "storyLeaveSharedVault: folderName=" + request.elementName + ", folderId=" + request.elementId;
    std::string storyName = "storyLeaveSharedVault";
    co_await runLeaveStory(std::move(request), std::move(storyName), std::move(logLine));
}

QCoro::Task<> storyLeaveSharedCredential(LeaveSharedVaultRequest request)
{
    std::string logLine =
        "storyLeaveSharedCredential: credential=" + request.elementName + ", credentialId=" + request.elementId;
    std::string storyName = "storyLeaveSharedCredential";
    co_await runLeaveStory(std::move(request), std::move(storyName), std::move(logLine));
}

QCoro::Task<> storyCreatePersoSharedVaultFolder(CreatePersoSharedVaultFolderRequest request)
{
    const std::optional<CurrentVault> current = currentVault().value();
    const auto vault = current && !current->isPro ? personalVault<PersoVaultOrchestrator>(current->index) : nullptr;
    if (!vault) {
        // Without a current personal vault there is nothing to share from.
        errorReporter().reportException(std::make_exception_ptr(StateError("No current personal vault")),
                                        "storyCreatePersoSharedVaultFolder");
        request.onError();
        co_return;
    }
    std::optional<PersoSharedVaultForm> form = co_await request.askForm(currentVaultNameState().value());
    if (!form) co_return;
    std::string logLine = "storyCreatePersoSharedVaultFolder: vaultName=" + form->vaultName +
                          ", parentID=" + request.parentID.value_or("");
    std::string storyName = "storyCreatePersoSharedVaultFolder";
    errorReporter().addLog(logLine);
    showLoader();
    syncLoaderStart();
    QCoro::Task<> creating = createPersoSharedFolder(vault, std::move(*form), request.parentID);
    const Attempt<> done = co_await attempt(std::move(creating));
    if (done.succeeded()) {
        // The screen closes its form before the loader goes.
        request.onSuccess();
        hideLoader();
        syncLoaderSuccess();
        co_return;
    }
    hideLoader();
    syncLoaderFailure();
    errorReporter().reportException(done.failure(), storyName);
    tellFailure(request, done);
}

}  // namespace tessaly
