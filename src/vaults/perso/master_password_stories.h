#pragma once

#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "model/perso/check_password_result.h"

namespace tessaly {

// Checks a password typed in the password dialog.
using CheckTypedPassword = std::function<QCoro::Task<CheckPasswordResult>(std::string password)>;
// Shows the password dialog with that check; answers the accepted password, none when cancelled.
using AskCurrentPassword = std::function<QCoro::Task<std::optional<std::string>>(CheckTypedPassword check)>;
// Asks the new master password (with special characters required when told); none stops.
using AskNewPassword = std::function<QCoro::Task<std::optional<std::string>>(bool requireSpecialCharacters)>;

// The current vault's check of a typed password, in memory (a professional vault compares with
// the password its server client keeps).
QCoro::Task<CheckPasswordResult> checkPassword(std::string password);

// True when the user proved to know the current vault's password: by a working biometric check,
// else through the password dialog. Never throws: a failure is reported under
// "storyAuthenticateToUpdateMasterPassword" and answers false.
QCoro::Task<bool> storyAuthenticateToUpdateMasterPassword(AskCurrentPassword askPassword);

// A personal vault's password change that is in force on this device but whose synchronisation
// failed: given that failure as the app's exception (or null). Its event goes with the next
// synchronisation.
using OnChangedNotSynchronised = std::function<void(const TessalyException*)>;

// Defines or changes the password of the current vault, then offers biometric unlock when the
// device has it and the vault does not use it yet. A personal vault whose change could not be
// synchronised calls onSavedNotSynchronised instead of onSuccess; one whose biometric unlock could
// not take the new password, and was turned off, calls onBiometryDisabled after either (biometric
// unlock is then offered again). Failures (the password did not change): onError with the app's
// exception (or null), reported under "storyDefineMasterPassword".
QCoro::Task<> storyDefineMasterPassword(std::function<void(const TessalyException*)> onError,
                                        std::function<void()> onSuccess, AskNewPassword askNewMasterPassword,
                                        std::function<void()> offerBiometricUnlock,
                                        OnChangedNotSynchronised onSavedNotSynchronised,
                                        std::function<void()> onBiometryDisabled);

// Returns the current personal vault to the default password and turns its biometric unlock off;
// onRemovedNotSynchronised instead of onSuccess when the removal could not be synchronised, then
// onContactBackupsRenewedLater when the contacts' data backups could not be renewed over it (the
// next synchronisation renews them).
QCoro::Task<> storyRemoveMasterPassword(std::function<void(const TessalyException*)> onError,
                                        std::function<void()> onSuccess,
                                        OnChangedNotSynchronised onRemovedNotSynchronised,
                                        std::function<void()> onContactBackupsRenewedLater);

}  // namespace tessaly
