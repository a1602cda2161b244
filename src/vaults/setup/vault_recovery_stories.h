#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "vaults/perso/master_password_stories.h"

namespace tessaly {

// What the recovery screen gives storySubmitPersoVaultRecoveryCode.
struct PersoVaultRecoveryRequest {
    // The story ended without a failure: the vault was restored, or the password dialog was
    // cancelled and nothing was created.
    std::function<void()> onDone;
    std::function<void()> onError;
    // Shows the password dialog with the check: a device password of the backed-up vault opens
    // the backup; an empty password answers CheckPasswordFailed and the dialog stays open.
    AskCurrentPassword askPassword;
    std::function<void(const std::string& name)> onSuccess;
    std::function<void(const TessalyException& exception)> onUserException;
    std::function<void(const std::string& name)> onNameTaken;
    // The data recovery code a trusted contact shows.
    std::string code;
    std::string vaultName;
};

// What the forgotten-password screen gives storySubmitPersoPasswordForgottenCode.
struct PersoPasswordForgottenRequest {
    std::function<void()> onSuccess;
    std::function<void()> onError;
    // Instead of onSuccess when the data file took the new password but a step after it failed
    // (the vault's unlock with it, the recording of the change): the new password is in force all
    // the same. Given that failure as the app's exception (or null); the vault is made current and
    // shown only when it is unlocked.
    std::function<void(const TessalyException* error)> onPasswordInForce;
    // Asks the new master password; none stops the story without writing anything.
    std::function<QCoro::Task<std::optional<std::string>>()> askNewPassword;
    std::function<void()> goToVault;
    std::function<void(const TessalyException& exception)> onUserException;
    // The password recovery code a trusted contact shows.
    std::string code;
    std::int64_t vaultIndex = 0;
};

// Rebuilds a personal vault on this device from a data backup a contact hands back: a taken name
// calls only onNameTaken; the backup opens with the built-in password without a prompt, else
// with a device password asked through the dialog. The restored vault is added and made current,
// then onDone and onSuccess(name). Failures are reported under
// "storySubmitPersoVaultRecoveryCode", then onUserException with one of the app's exceptions
// (a wrong second part of the code is a DecryptionException), else onError.
QCoro::Task<> storySubmitPersoVaultRecoveryCode(PersoVaultRecoveryRequest request);
// A link "tessaly://backup-protocol?code=..."; false for no text or one that is not a link.
bool storyValidatePersoVaultRecoveryQrCode(std::optional<std::string> text);

// Gives a new master password to the vault of that index, whose password is lost, with the
// password backup keys a contact hands back; the vault is unlocked, made current, onSuccess then
// goToVault. Failures are reported under "storySubmitPersoPasswordForgottenCode", then
// onUserException with one of the app's exceptions, else onError; once the data file took the new
// password, onPasswordInForce instead (see the request).
QCoro::Task<> storySubmitPersoPasswordForgottenCode(PersoPasswordForgottenRequest request);
// A link "tessaly://password-backup-protocol?code=..."; false for no text or one that is not a link.
bool storyValidatePersoPasswordForgottenQrCode(std::optional<std::string> text);

// The data file holds the content under the new password: that password opens it from now on.
// `failureAfterWrite`: what failed after the write (the vault's unlock, the recording of the
// change), or null.
struct NewPasswordInForce {
    std::exception_ptr failureAfterWrite;
};

class PasswordRecoveryStories {
public:
    PasswordRecoveryStories() = delete;

    // The content JSON of the vault's data file and the key that opened it: each key of the payload
    // (a JSON array of keys, else the payload itself as the one key) is tried on the file's
    // password backup line, and the password it opens must open the content. No file raises
    // EmptyVaultDataException; no backup line, no key that opens it, or a recovered password that
    // does not open the content raise DecryptionException. Writes nothing.
    static QCoro::Task<std::pair<std::string, std::string>> retrieveVaultDataFromPasswordBackupKey(
        std::int64_t vaultIndex, std::string payload);
    // Writes the data file with the content under the new password and the new password under the
    // key, then unlocks the vault's orchestrator with it and records it as this device's password.
    // Failures before the write are raised; from the write on the new password is in force and a
    // failure is answered.
    static QCoro::Task<NewPasswordInForce> encryptDataWithNewPassword(std::int64_t vaultIndex, std::string content,
                                                    std::string passwordBackupKey, std::string newPassword);
};

}  // namespace tessaly
