/*
 * Turns a waiting time and an unlock error code into translated text for the user; both functions
 * are pure lookups that keep no state.
 */
#include "app/pages/unlock/unlock_texts.h"

#include <QCoreApplication>

namespace tessaly {

std::optional<QString> nextRetryText(std::chrono::milliseconds remaining)
{
    // Tested in milliseconds, before the conversion: duration_cast truncates towards zero, so -500
    // ms would become 0 seconds and read as a wait still running.
    if (remaining.count() < 0) return std::nullopt;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    const auto minutes = seconds / 60;
    // The seconds are not padded: 125000 ms gives 125 s, so 2 minutes and 5 seconds, shown as
    // 2'5". With 59999 ms there is no minute part and the text ends in 59".
    QString time = minutes > 0 ? QStringLiteral("%1'").arg(minutes) : QString();
    time += QStringLiteral("%1\"").arg(seconds % 60);
    return QCoreApplication::translate("NextRetryTimer", "Too many attempts, retry in ") + time;
}

QString unlockErrorText(UiStoryOnSelectVaultForUnlockErrors error)
{
    using E = UiStoryOnSelectVaultForUnlockErrors;
    switch (error) {
    case E::pendingAdminAuthorization:
        return QCoreApplication::translate("selectVaultToUnlock", "Waiting for an administrator authorization.");
    case E::deactivatedByAdmin:
        return QCoreApplication::translate("selectVaultToUnlock", "Your device was deactivated by an administrator.");
    case E::deviceRevoked:
        return QCoreApplication::translate("selectVaultToUnlock", "Your device was revoked.");
    case E::connectionIssue:
        return QCoreApplication::translate("selectVaultToUnlock", "You have no internet connection.");
    case E::outdatedBiometricPassword:
        return QCoreApplication::translate("selectVaultToUnlock",
                                           "Biometric setup is outdated, please use your password to reconfigure.");
    case E::outdatedBiometricPasswordTemporized:
        return QCoreApplication::translate(
            "selectVaultToUnlock",
            "Biometric setup outdated, your vault is temporarily blocked. Please retry in a few minutes.");
    }
    // Reached only by a value without a case above; the caller then gets a null QString.
    return {};
}

}  // namespace tessaly
