/*
 * Creates a personal vault for the vault list screen and calls the request's callbacks as the
 * steps complete. storyCreatePersoVault owns the request in its coroutine frame and lends the
 * inner coroutine a pointer, which stays valid because it awaits that coroutine to the end. A
 * failure at any step is caught there and passed to the error callbacks.
 */
#include "vaults/setup/create_perso_vault_story.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults/setup/story_failure.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace {

QCoro::Task<> createPersoVault(const CreatePersoVaultRequest* request)
{
    const std::string& name = request->name;
    if (vaultListOrchestrator().isVaultNameTaken(name)) {
        request->onNameTaken(name);
        co_return;
    }
    showLoader();
    // Kept in a local because the description is moved away, while setCurrentVault needs the index
    // once the vault is in the list.
    const std::int64_t index = vaultListOrchestrator().getNextVaultIndex();
    PersoVaultPublicDescription description{index, name};
    auto orchestrator = co_await PersoVaultCreateMethod::createViriginVault(std::move(description));
    co_await vaultListOrchestrator().addPersoVault(std::move(orchestrator));
    hideLoader();
    request->onCreated(name);
    setCurrentVault(index, false);
    co_await maybeActivateScreenProtection();
    request->onFinished();
}

}  // namespace

QCoro::Task<> storyCreatePersoVault(CreatePersoVaultRequest request)
{
    errorReporter().addLog("storyCreatePersoVault");
    const Attempt<> created = co_await attempt(createPersoVault(&request));
    if (created.succeeded()) co_return;
    reportStoryFailure(created.failure(), "storyCreatePersoVault", request.onError, request.onUnexpectedError);
}

}  // namespace tessaly
