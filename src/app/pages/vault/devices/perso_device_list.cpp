#include "app/pages/vault/devices/perso_device_list.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "state/devices/perso_devices.h"
#include "state/devices/pro_devices.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/display_formatters.h"
#include "ui/l10n/language.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/palette.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

namespace {

QLabel* deviceLine(const QString& text, const TextStyle& style, QWidget* parent, std::optional<QRgb> colour = std::nullopt)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(style.font);
    if (colour) label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(*colour)));
    return label;
}

QWidget* persoDeviceTile(const PersoDeviceState& device, Subscriber& subscriber)
{
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("persoDeviceTile_%1").arg(device.index()));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto* picture = new QLabel(tile);
    picture->setPixmap(SvgIcon(Assets::devices.path(), QSize(32, 32), palette::color(palette::kIconGrey), tile->devicePixelRatioF()));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(0);
    auto* name = deviceLine(QString::fromStdString(device.name()), QuorvelFont::elementTitle(), tile);
    name->setObjectName(QStringLiteral("deviceName"));
    title->addWidget(name);
    if (usePersoIsCurrentDevice(device.index(), subscriber)) {
        auto* current = deviceLine(PersoDeviceListView::tr(" (current)"), QuorvelFont::elementTitle(), tile, palette::kPrimaryPurple);
        current->setObjectName(QStringLiteral("currentDeviceMark"));
        title->addWidget(current);
    }
    title->addStretch(1);
    texts->addLayout(title);
    // The server's status, not the vault's own record of the device.
    if (const std::optional<DeviceStatus> status = usePersoDeviceStatus(device.index(), subscriber)) {
        const QString added = QString::fromStdString(getLocalizedYMDSlashDateString(status->createdAt, Language::localeName().toStdString()));
        texts->addWidget(deviceLine(PersoDeviceListView::tr("Added on: %1").arg(added), QuorvelFont::hintRegular(), tile));
        texts->addWidget(deviceLine(PersoDeviceListView::tr("Last active %1").arg(formatTimeAgo(status->activeAt)), QuorvelFont::hintRegular(), tile));
        texts->addWidget(deviceLine(PersoDeviceListView::tr("Tessaly version: %1").arg(QString::fromStdString(status->appVersion)),
                                    QuorvelFont::hintRegular(), tile));
    } else {
        texts->addWidget(deviceLine(PersoDeviceListView::tr("Missing status"), QuorvelFont::hintRegular(), tile, palette::kWarningOrange));
    }
    row->addLayout(texts, 1);
    return tile;
}

}  // namespace

PersoDeviceListView::PersoDeviceListView(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("persoDeviceList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inside = new QWidget(scroll);
    m_rows = new QVBoxLayout(inside);
    m_rows->setContentsMargins(16, 8, 16, 128);
    m_rows->setSpacing(0);
    scroll->setWidget(inside);
    column->addWidget(scroll);
    // The "last active" times age while the tab stays open.
    auto* minute = new QTimer(this);
    minute->setInterval(60'000);
    connect(minute, &QTimer::timeout, this, [this] { rebuild(); });
    minute->start();
    rebuild();
}

void PersoDeviceListView::rebuild()
{
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    subscriber.listen(persoDeviceListState());
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* inside = m_rows->parentWidget();
    auto* header = deviceLine(tr("This is the list of smartphones, tablets and computers that have a synchronized copy of your vault."),
                              QuorvelFont::hintRegular(), inside);
    header->setObjectName(QStringLiteral("deviceListHeader"));
    m_rows->addWidget(header);
    if (useNeedsMoreDevices(subscriber)) {
        m_rows->addSpacing(8);
        auto* danger = AdviceTile::warning(
            tr("DANGER! you have not synced your vault on any other device. If there is a problem with this device, your data will be lost forever."),
            inside);
        m_rows->addWidget(danger);
    }
    for (const PersoDeviceState& device : persoDeviceListState().value()) {
        auto* divider = new QFrame(inside);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kFaintNavy)));
        m_rows->addWidget(divider);
        m_rows->addWidget(persoDeviceTile(device, subscriber));
    }
    m_rows->addStretch(1);
}

void PersoDeviceListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

}  // namespace tessaly
