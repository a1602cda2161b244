#include "vaults/unlock/unlock_story.h"

#include <exception>
#include <utility>

#include "core/error_reporter_interface.h"
#include "state/vaults/current_vault.h"
#include "vaults/pro/pro_vault_orchestration.h"
#include "vaults/unlock/perso_authentication_process.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

bool unlockInProgress = false;

namespace {

// Clears the flag on every exit.
struct UnlockInProgress {
    UnlockInProgress() { unlockInProgress = true; }
    ~UnlockInProgress() { unlockInProgress = false; }
    UnlockInProgress(const UnlockInProgress&) = delete;
    UnlockInProgress& operator=(const UnlockInProgress&) = delete;
};

}  // namespace

QCoro::Task<> storyOnSelectVaultForUnlock(VaultPublicDescription description, std::string cancelLabel,
                                          std::string unlockTitle, AskNewMasterPassword askNewMasterPassword,
                                          ShowEmailConfirmation showEmailConfirmation, AskPassword askPassword,
                                          UnlockErrorCallback onError, std::function<void()> onUnlocked)
{
    std::exception_ptr failure;
    errorReporter().addLog("storyOnSelectVaultForUnlock");
    const UnlockInProgress inProgress;
    try {
        co_await maybeActivateScreenProtection();
        if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&description)) {
            PersoAuthenticationProcess process(perso->index, unlockTitle, cancelLabel, askPassword);
            if (co_await process.tryAllAuthMethods()) {
                setCurrentVault(perso->index, false);
                onUnlocked();
            }
        } else {
            const auto& pro = std::get<ProVaultPublicDescription>(description);
            ProUnlockRequest request{pro.index(), unlockTitle, cancelLabel, askPassword, onError,
                                     showEmailConfirmation, askNewMasterPassword};
            if (co_await proVaultOrchestration().createOrUnlockProVault(std::move(request))) {
                setCurrentVault(pro.index(), true);
                onUnlocked();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) errorReporter().reportException(failure, "storyOnSelectVaultForUnlock");
}

}  // namespace tessaly
