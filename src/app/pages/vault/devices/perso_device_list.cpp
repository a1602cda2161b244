#include "app/pages/vault/devices/perso_device_list.h"

#include <QEvent>
#include <QTimer>

#include "state/devices/perso_devices.h"
#include "state/devices/pro_devices.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/display_formatters.h"
#include "ui/l10n/language.h"
#include "ui/theme/palette.h"

namespace tessaly {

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
        if (!status) {
            addTile(deviceTile(objectName, name, isCurrent, {tr("Missing status")}, palette::kWarningOrange));
            continue;
        }
        const QString added = QString::fromStdString(getLocalizedYMDSlashDateString(status->createdAt, Language::localeName().toStdString()));
        addTile(deviceTile(objectName, name, isCurrent,
                           {tr("Added on: %1").arg(added), tr("Last active %1").arg(formatTimeAgo(status->activeAt)),
                            tr("Tessaly version: %1").arg(QString::fromStdString(status->appVersion))}));
    }
}

}  // namespace tessaly
