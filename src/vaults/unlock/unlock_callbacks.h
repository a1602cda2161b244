#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/perso/check_password_result.h"

namespace tessaly {

// What the password prompt of an unlock receives.
struct PasswordPromptRequest {
    std::int64_t vaultIndex = 0;
    bool isPro = false;
    // A personal vault's name; a professional vault's organisation name and e-mail address.
    std::vector<std::string> vaultDescriptors;
    // Checks a typed password (and unlocks with it when it is right).
    std::function<QCoro::Task<CheckPasswordResult>(std::string password)> onCheckPassword;
    bool canShowForgotten = false;
    bool hasProMasterPasswordBackup = false;
};

// Shows the password dialog; answers the accepted password, or none when the user cancelled.
using AskPassword = std::function<QCoro::Task<std::optional<std::string>>(PasswordPromptRequest request)>;
// Asks a new master password at a professional vault's first connection; none stops.
using AskNewMasterPassword = std::function<QCoro::Task<std::optional<std::string>>(bool withSpecialCharacters)>;
// Opens the e-mail confirmation of a device waiting for its authorisation.
using ShowEmailConfirmation = std::function<void(std::int64_t vaultIndex)>;

// The unlock errors the professional branch shows.
enum class UiStoryOnSelectVaultForUnlockErrors {
    pendingAdminAuthorization,
    deactivatedByAdmin,
    deviceRevoked,
    connectionIssue,
    outdatedBiometricPassword,
    outdatedBiometricPasswordTemporized,
};

// "UiStoryOnSelectVaultForUnlockErrors." followed by the value's name.
std::string toString(UiStoryOnSelectVaultForUnlockErrors error);

using UnlockErrorCallback = std::function<void(UiStoryOnSelectVaultForUnlockErrors error)>;

}  // namespace tessaly
