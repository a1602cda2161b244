#include "vaults/pro/pro_password_reset_stories.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

namespace {

std::shared_ptr<ProVaultOrchestrator> requireProVaultOrchestrator(std::int64_t index)
{
    auto vault = proVault<ProVaultOrchestrator>(index);
    if (!vault) throw StateError("No professional vault at this index");
    return vault;
}

QCoro::Task<> requestReset(const RequestMasterPasswordResetRequest* request)
{
    showLoader();
    const PasswordResetRequestStatus status =
        co_await requireProVaultOrchestrator(request->vaultIndex)->requestPasswordReset();
    hideLoader();
    if (status == PasswordResetRequestStatus::mailSent) {
        request->onMailSent();
    } else {
        request->onPendingAdminCheck();
    }
}

QCoro::Task<> resetSteps(const ResetMasterPasswordRequest* request, MasterPasswordResetType resetType)
{
    showLoader();
    const auto vault = requireProVaultOrchestrator(request->vaultIndex);
    co_await vault->retrieveMasterPasswordFromBackup(std::move(resetType));
    hideLoader();
    std::optional<std::string> newPassword = co_await request->askNewPassword();
    if (!newPassword) co_return;
    showLoader();
    const std::vector<std::exception_ptr> problems =
        co_await vault->updateMasterPasswordFromLockedVault(std::move(*newPassword));
    for (const std::exception_ptr& problem : problems) errorReporter().reportException(problem, "_resetMasterPassword");
    hideLoader();
    request->onSuccess();
    setCurrentVault(request->vaultIndex, true);
    request->openVault();
}

void failWith(const ResetErrorCallback& onError, const std::exception_ptr& failure, const char* context)
{
    hideLoader();
    errorReporter().reportException(failure, context);
    onError(failureAs<TessalyException>(failure));
}

}  // namespace

QCoro::Task<> storyRequestMasterPasswordReset(RequestMasterPasswordResetRequest request)
{
    errorReporter().addLog("storyRequestMasterPasswordReset");
    const Attempt<> done = co_await attempt(requestReset(&request));
    if (done.failed()) failWith(request.onError, done.failure(), "storyRequestMasterPasswordReset");
}

QCoro::Task<> storyVerifyMasterPasswordResetCode(ResetMasterPasswordRequest request, std::string code)
{
    // Named first: GCC 12 destroys a temporary converted in a coroutine's argument twice.
    MasterPasswordResetType resetType = MasterPasswordResetWithToken{std::move(code)};
    co_await _resetMasterPassword(std::move(request), std::move(resetType));
}

QCoro::Task<> _resetMasterPassword(ResetMasterPasswordRequest request, MasterPasswordResetType resetType)
{
    errorReporter().addLog("_resetMasterPassword");
    const Attempt<> done = co_await attempt(resetSteps(&request, std::move(resetType)));
    if (done.failed()) failWith(request.onError, done.failure(), "_resetMasterPassword");
}

}  // namespace tessaly
