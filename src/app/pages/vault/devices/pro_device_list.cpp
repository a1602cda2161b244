#include "app/pages/vault/devices/pro_device_list.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "state/devices/pro_devices.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/language.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"

namespace tessaly {

namespace {

QLabel* proDevicesErrorLine(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
    return label;
}

}  // namespace

ProDeviceListView::ProDeviceListView(QWidget* parent)
    : DeviceListFrame(parent)
{
    setObjectName(QStringLiteral("proDeviceList"));
    rebuild();
}

void ProDeviceListView::fillRows(Subscriber& subscriber)
{
    const ProDevicesResult result = useProDevices(subscriber);
    if (std::holds_alternative<ProDevicesLoading>(result)) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("proDevicesSpinner"));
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
        connect(retry, &QPushButton::clicked, this, [] { fetchProDevices(); });
        addRow(retry, Qt::AlignHCenter);
    } else {
        const auto& devices = std::get<ProDevicesList>(result).devices;
        addHeader(tr("This is the list of smartphones, tablets and computers from which you are allowed to access your vault."));
        if (useNeedsMoreDevices(subscriber)) {
            addDangerNotice(tr("DANGER! you have not synced your vault on any other device. If there is a problem with this device, and if you've also forgotten your master password, your data will be lost forever."));
        }
        for (const ProAuthorizedDevice& device : devices) {
            const QString added = QString::fromStdString(getLocalizedYMDSlashDateString(device.createdAt, Language::localeName().toStdString()));
            addTile(deviceTile(QStringLiteral("proDeviceTile_%1").arg(QString::fromStdString(device.deviceId)),
                               QString::fromStdString(device.deviceName), useProIsCurrentDevice(device.deviceId, &subscriber),
                               {tr("Type: %1").arg(QString::fromStdString(device.deviceType)),
                                tr("OS: %1").arg(QString::fromStdString(device.osNameAndVersion)),
                                tr("Tessaly version: %1").arg(QString::fromStdString(device.appVersion)),
                                tr("Added on: %1").arg(added)}));
        }
    }
}

}  // namespace tessaly
