/*
 * Shows the devices of a professional vault and lets the user rename or revoke each of them. One
 * fetch result drives the view: fillRows turns it into a spinner, an error with a retry button, or
 * one tile per device. The menu actions start coroutines that work on a copy of the device and
 * report through toasts, while the stories do the actual change. Renaming asks the user before its
 * story starts, whereas revoking passes the question to the story as a callback.
 */
#include "app/pages/vault/devices/pro_device_list.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/pages/vault/devices/device_revocation_dialogs.h"
#include "app/shell/navigator.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/language.h"
#include "ui/theme/palette.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/pro/pro_device_stories.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {

namespace {

QLabel* proDevicesErrorLine(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
    return label;
}

void showDone()
{
    TessalyNotifications::success(QCoreApplication::translate("DeviceList", "Done"));
}

// Asks for the new name first and starts the story only with an answer. The context serves only to
// open the dialog; the toasts need no widget, so they can still appear once the view is gone.
QCoro::Task<> editProDeviceName(QPointer<QWidget> context, ProAuthorizedDevice device)
{
    auto asking = showTextEditionDialog(context, QCoreApplication::translate("DeviceList", "Type new device name"),
                                        QString::fromStdString(device.deviceName));
    const std::optional<QString> name = co_await std::move(asking);
    // Only a missing answer stops here. An empty text would be an answer and would go on to the
    // story.
    if (!name) co_return;
    // The server's reason is never shown.
    std::function<void()> onError = [] {
        // The message is put together from two translated sentences, in English "Cannot rename
        // device : An error occured.", so both source texts must stay as the translations know
        // them.
        TessalyNotifications::error(QCoreApplication::translate("DeviceList", "Cannot rename device : %1")
                                        .arg(QCoreApplication::translate("DeviceList", "An error occured.")));
    };
    std::function<void()> onSuccess = showDone;
    co_await storyEditProDeviceName(std::move(device), name->toStdString(), std::move(onError), std::move(onSuccess));
}

QCoro::Task<bool> confirmProWhileShown(QPointer<QWidget> context, QString name, bool isThisDevice, bool isOnlyDevice)
{
    // The view can be destroyed between the click and the question; without a view to ask from,
    // the revocation is refused.
    if (!context) co_return false;
    QCoro::Task<bool> asking = confirmProDeviceRevocation(context, name, isThisDevice, isOnlyDevice);
    co_return co_await std::move(asking);
}

// The two flags are those of the moment the row was built, not of the moment the user confirms.
// They are passed on to the confirmation dialog, which gets them together with the device's name.
QCoro::Task<> revokeProDevice(QPointer<QWidget> context, ProAuthorizedDevice device, bool isThisDevice, bool isOnlyDevice)
{
    // The name is copied before the device is moved into the story, and the lambda keeps it for
    // whenever the story asks.
    ConfirmDeviceRevocation confirm = [context, name = QString::fromStdString(device.deviceName), isThisDevice, isOnlyDevice] {
        return confirmProWhileShown(context, name, isThisDevice, isOnlyDevice);
    };
    std::function<void(const std::string&)> onError = [](const std::string& deviceName) {
        TessalyNotifications::error(QCoreApplication::translate("DeviceList", "Cannot revoke %1").arg(QString::fromStdString(deviceName)));
    };
    // Kept apart from onSuccess because revoking the device in use also has to leave the pages of
    // the vault: the root navigator goes back to its first page.
    std::function<void()> onThisDeviceRevoked = [] {
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
    };
    std::function<void()> onSuccess = showDone;
    co_await storyRevokeProDevice(std::move(device), std::move(onError), std::move(onThisDeviceRevoked),
                                  std::move(onSuccess), std::move(confirm));
}

}  // namespace

ProDeviceListView::ProDeviceListView(QWidget* parent)
    : DeviceListFrame(parent)
{
    setObjectName(QStringLiteral("proDeviceList"));
    rebuild();
    // Another device enrols with the URL of the vault's organisation server.
    addConnectNewDeviceButton([this] {
        // The vault is read at the click and not when the button is made, so the URL is that of
        // the vault open at that time. Without a vault, or with a personal one, the click does
        // nothing.
        const std::optional<CurrentVault> vault = currentVault().value();
        if (!vault || !vault->isPro) return;
        // A QCoro task starts as soon as it is created, so the dialog opens although nothing
        // awaits it; its result is not used.
        auto showing = showUrlDialog(window(), QString::fromStdString(ProSetupStory::getProSetupUrl(vault->index)));
    });
}

// Exactly one of three contents is built per call, chosen by the alternative the result holds. The
// result is a local copy, so the device references below are valid only during this call and the
// menu actions have to copy what they need.
void ProDeviceListView::fillRows(Subscriber& subscriber)
{
    const ProDevicesResult result = useProDevices(subscriber);
    if (std::holds_alternative<ProDevicesLoading>(result)) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("proDevicesSpinner"));
        // An empty range turns a QProgressBar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(120);
        addRow(spinner, Qt::AlignHCenter);
    } else if (std::holds_alternative<ProDevicesError>(result)) {
        addRow(proDevicesErrorLine(tr("Unknown error")));
        addRow(proDevicesErrorLine(tr("An error occured.")));
        auto* retry = new QPushButton(tr("Retry"));
        retry->setObjectName(QStringLiteral("proDevicesRetryButton"));
        retry->setProperty(kButtonStyleProperty, QStringLiteral("outlined"));
        // The click only starts a new fetch. The error rows stay until fillRows runs again with
        // another result.
        connect(retry, &QPushButton::clicked, this, [] { fetchProDevices(); });
        addRow(retry, Qt::AlignHCenter);
    } else {
        // What is neither loading nor an error must be the list, as std::get throws on any other
        // alternative. A new kind of result therefore needs its own branch above.
        const auto& devices = std::get<ProDevicesList>(result).devices;
        addHeader(tr("This is the list of smartphones, tablets and computers from which you are allowed to access your vault."));
        if (useNeedsMoreDevices(subscriber)) {
            addDangerNotice(tr("DANGER! you have not synced your vault on any other device. If there is a problem with this device, and if you've also forgotten your master password, your data will be lost forever."));
        }
        // True for a list of one entry, false for two or more. It is worked out once for all rows
        // and goes to the revocation dialog.
        const bool isOnlyDevice = devices.size() == 1;
        for (const ProAuthorizedDevice& device : devices) {
            const QString added = QString::fromStdString(getLocalizedYMDSlashDateString(device.createdAt, Language::localeName().toStdString()));
            const QString id = QString::fromStdString(device.deviceId);
            const bool isCurrent = useProIsCurrentDevice(device.deviceId, &subscriber);
            QWidget* tile = deviceTile(QStringLiteral("proDeviceTile_%1").arg(id), QString::fromStdString(device.deviceName), isCurrent,
                                       {tr("Type: %1").arg(QString::fromStdString(device.deviceType)),
                                        tr("OS: %1").arg(QString::fromStdString(device.osNameAndVersion)),
                                        tr("Tessaly version: %1").arg(QString::fromStdString(device.appVersion)),
                                        tr("Added on: %1").arg(added)});
            // Unlike in the personal list, the current device has this menu too and can be
            // revoked. That is why isCurrent travels with the action, down to the confirmation.
            addDeviceMenu(tile, QStringLiteral("proDeviceMenu_%1").arg(id),
                          {{tr("Edit device name"), materialButtonIcon(MaterialGlyph::edit, 24, palette::color(palette::kIconGrey)),
                            QStringLiteral("editDeviceNameAction_%1").arg(id), [this, device] { editProDeviceName(this, device); }},
                           {tr("Revoke device"), materialButtonIcon(MaterialGlyph::playlistRemove, 24, palette::color(palette::kErrorRed)),
                            QStringLiteral("revokeDeviceAction_%1").arg(id),
                            [this, device, isCurrent, isOnlyDevice] { revokeProDevice(this, device, isCurrent, isOnlyDevice); }}});
            addTile(tile);
        }
    }
}

}  // namespace tessaly
