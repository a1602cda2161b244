#include "vaults/unlock/unlock_story.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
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

QCoro::Task<> unlock(const UnlockStoryRequest* request)
{
    co_await maybeActivateScreenProtection();
    if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&request->description)) {
        PersoAuthenticationProcess process(perso->index, request->unlockTitle, request->cancelLabel,
                                           request->askPassword);
        auto unlocking = process.tryAllAuthMethods();
        if (co_await std::move(unlocking)) {
            setCurrentVault(perso->index, false);
            request->onUnlocked();
        }
    } else {
        const auto& pro = std::get<ProVaultPublicDescription>(request->description);
        ProUnlockRequest proRequest{.vaultIndex = pro.index(),
                                    .unlockTitle = request->unlockTitle,
                                    .cancelLabel = request->cancelLabel,
                                    .askPassword = request->askPassword,
                                    .onError = request->onError,
                                    .showEmailConfirmation = request->showEmailConfirmation,
                                    .askNewMasterPassword = request->askNewMasterPassword};
        auto unlocking = proVaultOrchestration().createOrUnlockProVault(std::move(proRequest));
        if (co_await std::move(unlocking)) {
            setCurrentVault(pro.index(), true);
            request->onUnlocked();
        }
    }
}

}  // namespace

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> storyOnSelectVaultForUnlock(UnlockStoryRequest request)
{
    errorReporter().addLog("storyOnSelectVaultForUnlock");
    const UnlockInProgress inProgress;
    co_await attempt(unlock(&request), "storyOnSelectVaultForUnlock");
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace tessaly
