#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

// The app's own failure, or null for any other.
using ResetErrorCallback = std::function<void(const TessalyException* error)>;

// What the request of a reset receives from the professional password-reset page.
struct RequestMasterPasswordResetRequest {
    ResetErrorCallback onError;
    std::function<void()> onMailSent;
    std::function<void()> onPendingAdminCheck;
    std::int64_t vaultIndex = 0;
};

// Asks the organisation server for a reset of the vault's master password: the page then says
// "Email sent." or "Request sent to admin.". A failure is reported with the context
// "storyRequestMasterPasswordReset" and given to onError.
QCoro::Task<> storyRequestMasterPasswordReset(RequestMasterPasswordResetRequest request);

// What a reset receives: the new password prompt answers nothing when the user gives up.
struct ResetMasterPasswordRequest {
    ResetErrorCallback onError;
    std::function<void()> onSuccess;
    std::function<QCoro::Task<std::optional<std::string>>()> askNewPassword;
    std::function<void()> openVault;
    std::int64_t vaultIndex = 0;
};

// Resets with the code the user received: the old password comes from this device's sealed
// backup, then the new one is asked for and set, and the vault opens as the current one. Giving
// up at the prompt leaves the vault locked and calls nothing. A failure is reported with the
// context "_resetMasterPassword" and given to onError.
QCoro::Task<> storyVerifyMasterPasswordResetCode(ResetMasterPasswordRequest request, std::string code);

// Resets through the organisation's single sign-on (its first configuration, a new login forced):
// once the identity provider sent the user back, the e-mail it vouched for must name the vault's
// mailbox (else onError with SSOEmailMismatchException), and the session it gave opens this
// device's backup; the reset then goes on as with a code. What the provider answers instead is
// shown in an error toast and the story keeps waiting for the sign-on; a sign-on that cannot run
// is reported with the context "storyResetMasterPasswordWithSSO" and shown in an error toast.
QCoro::Task<> storyResetMasterPasswordWithSSO(ResetMasterPasswordRequest request,
                                              ProVaultPublicDescription vaultDescription);

// Where "Forgotten password?" leads for a professional vault whose device holds the password's
// backup: the organisation's single sign-on when its configuration offers one, else the reset by
// a code sent by e-mail. The configuration is asked of the organisation server first, under the
// loader, so that single sign-on turned on or off since it was stored holds at once; the stored
// one holds when the server cannot tell. A vault no longer listed goes to the code.
struct ForgottenProPasswordRequest {
    std::int64_t vaultIndex = 0;
    std::function<void(ProVaultPublicDescription vault)> withSingleSignOn;
    std::function<void()> withEmailCode;
};
QCoro::Task<> storyForgottenProMasterPassword(ForgottenProPasswordRequest request);

// The shared step of the resets.
QCoro::Task<> _resetMasterPassword(ResetMasterPasswordRequest request, MasterPasswordResetType resetType);

}  // namespace tessaly
