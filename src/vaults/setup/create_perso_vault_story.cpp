#include "vaults/setup/create_perso_vault_story.h"

#include <exception>
#include <utility>

#include "core/error_reporter_interface.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

QCoro::Task<> storyCreatePersoVault(std::function<void()> onUnexpectedError, std::function<void()> onFinished,
                                    std::function<void(const TessalyException&)> onError,
                                    std::function<void(const std::string&)> onNameTaken,
                                    std::function<void(const std::string&)> onCreated, std::string name)
{
    errorReporter().addLog("storyCreatePersoVault");
    std::exception_ptr failure;
    try {
        if (vaultListOrchestrator().isVaultNameTaken(name)) {
            onNameTaken(name);
            co_return;
        }
        showLoader();
        const std::int64_t index = vaultListOrchestrator().getNextVaultIndex();
        PersoVaultPublicDescription description{index, name};
        auto orchestrator = co_await PersoVaultCreateMethod::createViriginVault(std::move(description));
        co_await vaultListOrchestrator().addPersoVault(std::move(orchestrator));
        hideLoader();
        onCreated(name);
        setCurrentVault(index, false);
        co_await maybeActivateScreenProtection();
        onFinished();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    hideLoader();
    errorReporter().reportException(failure, "storyCreatePersoVault");
    try {
        std::rethrow_exception(failure);
    } catch (const TessalyException& exception) {
        onError(exception);
    } catch (...) {
        onUnexpectedError();
    }
}

}  // namespace tessaly
