/*
 * Shows the devices of a personal vault and starts the revocation of one of them. The rows are
 * written by fillRows from shared state that it reads through the subscriber, and a timer rebuilds
 * them each minute as well. The revoke action of a tile starts a coroutine that hands the story
 * three callbacks: one asks the user, one reports a failure and one reports success. The story
 * decides when to call them, so they hold a guarded pointer to the view and never a bare one.
 */
#include "app/pages/vault/devices/perso_device_list.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "app/pages/pairing/pairing_pages.h"
#include "app/pages/vault/devices/device_revocation_dialogs.h"
#include "app/shell/navigator.h"
#include "state/devices/perso_devices.h"
#include "state/devices/pro_devices.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/display_formatters.h"
#include "ui/l10n/language.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/pro/pro_device_stories.h"

namespace tessaly {

namespace {

QCoro::Task<bool> confirmWhileShown(QPointer<QWidget> context, QString name)
{
    // The story may ask after the view was destroyed; the pointer is null then and the answer
    // counts as a refusal.
    if (!context) co_return false;
    QCoro::Task<bool> asking = confirmPersoDeviceRevocation(context, name);
    co_return co_await std::move(asking);
}

// Both parameters are taken by value, so the coroutine keeps its own copies in its frame while the
// rows that started it are rebuilt.
QCoro::Task<> revokePersoDevice(QPointer<QWidget> context, PersoDeviceState device)
{
    // The name is copied out here because the device itself is moved into the story below.
    ConfirmDeviceRevocation confirm = [context, name = QString::fromStdString(device.name())] {
        return confirmWhileShown(context, name);
    };
    std::function<void(const std::string&)> onError = [](const std::string& deviceName) {
        TessalyNotifications::error(QCoreApplication::translate("DeviceList", "Cannot revoke %1").arg(QString::fromStdString(deviceName)));
    };
    std::function<void()> onSuccess = [] { TessalyNotifications::success(QCoreApplication::translate("DeviceList", "Done")); };
    co_await storyRevokePersoDevice(std::move(device), std::move(onError), std::move(onSuccess), std::move(confirm));
}

}  // namespace

PersoDeviceListView::PersoDeviceListView(QWidget* parent)
    : DeviceListFrame(parent)
{
    setObjectName(QStringLiteral("persoDeviceList"));
    // The "last active" times age while the tab stays open.
    auto* minute = new QTimer(this);
    minute->setInterval(60'000);
    connect(minute, &QTimer::timeout, this, [this] { rebuild(); });
    minute->start();
    rebuild();
    addConnectNewDeviceButton([] {
        if (Navigator* navigator = Navigator::root()) navigator->push(new ConnectNewDeviceScreen);
    });
}

void PersoDeviceListView::fillRows(Subscriber& subscriber)
{
    subscriber.listen(persoDeviceListState());
    addHeader(tr("This is the list of smartphones, tablets and computers that have a synchronized copy of your vault."));
    if (useNeedsMoreDevices(subscriber)) {
        addDangerNotice(tr("DANGER! you have not synced your vault on any other device. If there is a problem with this device, your data will be lost forever."));
    }
    for (const PersoDeviceState& device : persoDeviceListState().value()) {
        const QString objectName = QStringLiteral("persoDeviceTile_%1").arg(device.index());
        const QString name = QString::fromStdString(device.name());
        const bool isCurrent = usePersoIsCurrentDevice(device.index(), subscriber);
        // The server's status, not the vault's own record of the device.
        const std::optional<DeviceStatus> status = usePersoDeviceStatus(device.index(), subscriber);
        QWidget* tile = nullptr;
        // A device without a status still gets a tile, in orange with a single line, so it stays
        // listed and, unless it is the current one, can still be revoked.
        if (!status) {
            tile = deviceTile(objectName, name, isCurrent, {tr("Missing status")}, palette::kWarningOrange);
        } else {
            const QString added = QString::fromStdString(getLocalizedYMDSlashDateString(status->createdAt, Language::localeName().toStdString()));
            tile = deviceTile(objectName, name, isCurrent,
                              {tr("Added on: %1").arg(added), tr("Last active %1").arg(formatTimeAgo(status->activeAt)),
                               tr("Tessaly version: %1").arg(QString::fromStdString(status->appVersion))});
        }
        // This device cannot be revoked from here.
        if (!isCurrent) {
            // The action copies the device, since the loop variable refers to an entry of a list
            // that may change before the click. The index keeps the object names apart: device 3
            // gets persoDeviceMenu_3 and revokeDeviceAction_3.
            addDeviceMenu(tile, QStringLiteral("persoDeviceMenu_%1").arg(device.index()),
                          {{tr("Revoke device"), materialButtonIcon(MaterialGlyph::playlistRemove, 24, palette::color(palette::kErrorRed)),
                            QStringLiteral("revokeDeviceAction_%1").arg(device.index()),
                            [this, device] { revokePersoDevice(this, device); }}});
        }
        addTile(tile);
    }
}

}  // namespace tessaly
