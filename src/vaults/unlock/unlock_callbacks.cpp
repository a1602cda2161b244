/*
 * Turns an unlock error into its qualified text, so deviceRevoked gives
 * "UiStoryOnSelectVaultForUnlockErrors.deviceRevoked".
 */
#include "vaults/unlock/unlock_callbacks.h"

namespace tessaly {

std::string toString(UiStoryOnSelectVaultForUnlockErrors error)
{
    const char* name = "";
    // There is no default case, so compilers that warn about unhandled enumerators can point out a
    // new one. A value matching no case keeps the empty name and yields the prefix alone, ending
    // in its dot.
    switch (error) {
    case UiStoryOnSelectVaultForUnlockErrors::pendingAdminAuthorization: name = "pendingAdminAuthorization"; break;
    case UiStoryOnSelectVaultForUnlockErrors::deactivatedByAdmin: name = "deactivatedByAdmin"; break;
    case UiStoryOnSelectVaultForUnlockErrors::deviceRevoked: name = "deviceRevoked"; break;
    case UiStoryOnSelectVaultForUnlockErrors::connectionIssue: name = "connectionIssue"; break;
    case UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPassword: name = "outdatedBiometricPassword"; break;
    case UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPasswordTemporized:
        name = "outdatedBiometricPasswordTemporized";
        break;
    }
    return std::string("UiStoryOnSelectVaultForUnlockErrors.") + name;
}

}  // namespace tessaly
