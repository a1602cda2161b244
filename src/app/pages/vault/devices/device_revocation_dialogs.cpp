/*
 * Asks the user to confirm the revocation of a device, with one coroutine for personal vaults and
 * one for professional ones. Both build their texts first, hand them to the shared confirmation
 * dialog and return its answer; the revocation itself is left to the caller.
 */
#include "app/pages/vault/devices/device_revocation_dialogs.h"

#include <QCoreApplication>

#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"

namespace tessaly {

namespace {

// The name is put in after the translation, so each language can place it where it needs to.
QString revocationTitle(const QString& deviceName)
{
    return QCoreApplication::translate("DeviceRevocation", "Revoke %1").arg(deviceName);
}

}  // namespace

// The name is taken by value, so the coroutine holds its own copy while it waits for the answer.
QCoro::Task<bool> confirmPersoDeviceRevocation(QWidget* context, QString deviceName)
{
    // Named, not temporaries of the co_await expression (GCC 12 destroys those twice).
    DialogLabel cancel{dialogButtonText(QCoreApplication::translate("DeviceRevocation", "Cancel"))};
    DialogLabel revoke{dialogButtonText(QCoreApplication::translate("DeviceRevocation", "Revoke")), DialogTone::destructive};
    // Two paragraphs, one text each.
    QString message =
        QCoreApplication::translate("DeviceRevocation", "This device will no longer be able to synchronize with this vault but this action will not delete the data stored locally on the device.") +
        QStringLiteral("\n\n") +
        QCoreApplication::translate("DeviceRevocation", "If you fear your data may have been compromised, do change all your passwords as soon as possible after the revocation.");
    QCoro::Task<bool> asking = showConfirmationDialog(context, std::move(cancel), std::move(message), std::move(revoke),
                                                      revocationTitle(deviceName));
    co_return co_await std::move(asking);
}

// The two flags act separately: isThisDevice adds a line to the message, isOnlyDevice passes a
// warning beside it. When the current device is also the only one, the dialog gets both.
QCoro::Task<bool> confirmProDeviceRevocation(QWidget* context, QString deviceName, bool isThisDevice,
                                             bool isOnlyDevice)
{
    DialogLabel cancel{dialogButtonText(QCoreApplication::translate("DeviceRevocation", "Cancel"))};
    // Mixed case here, unlike the personal list.
    DialogLabel revoke{QCoreApplication::translate("DeviceRevocation", "Revoke"), DialogTone::destructive};
    QString message = QCoreApplication::translate(
        "DeviceRevocation", "This device will not be able to connect to this vault anymore. You will still be able to enroll another device. Your data will not be deleted from the server.");
    if (isThisDevice) message += QLatin1Char('\n') + QCoreApplication::translate("DeviceRevocation", "You will be disconnected.");
    // Stays empty when other devices remain, and the dialog then receives no warning text.
    std::optional<QString> warning;
    if (isOnlyDevice) {
        warning = QCoreApplication::translate("DeviceRevocation", 
            "DANGER! this is your only device. If you continue, you will lose the ability to reset your master password because this feature only works from an authorized device. Make sure you have not forgotten your master password.");
    }
    // The texts are moved into the call, so none of them may be used after it.
    QCoro::Task<bool> asking = showConfirmationDialog(context, std::move(cancel), std::move(message), std::move(revoke),
                                                      revocationTitle(deviceName), std::move(warning));
    co_return co_await std::move(asking);
}

}  // namespace tessaly
