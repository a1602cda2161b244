/*
 * Provides the parts of a device list: a tile for a device, a menu to put on it, and a scrolling
 * frame that fills itself with rows. A subclass adds its rows in fillRows, using the frame's add
 * methods, and calls rebuild() once it is built; from then on a change in the state it read, or of
 * the language, throws away the rows and fills them anew. The round connect button is not a row:
 * it floats over the scroll area and survives each rebuild.
 */
#include "app/pages/vault/devices/device_list_parts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/widgets/layout/content_width.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/layout/scroll_area.h"

namespace tessaly {

namespace {

// Plain text keeps a device name such as "<b>PC</b>" as it was typed; by default QLabel would take
// it for markup.
QLabel* deviceTextLine(const QString& text, const TextStyle& style, QWidget* parent, std::optional<QRgb> colour = std::nullopt)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(style.font);
    if (colour) label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(*colour)));
    return label;
}

}  // namespace

// The tile has no parent yet and gets one when a layout takes it, as in addTile(). Its layout must
// stay a QHBoxLayout, because addDeviceMenu() casts to that type.
QWidget* deviceTile(const QString& objectName, const QString& name, bool isCurrent, const QStringList& lines,
                    std::optional<QRgb> linesColour)
{
    auto* tile = new QWidget;
    tile->setObjectName(objectName);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto* picture = new QLabel(tile);
    picture->setPixmap(SvgIcon(Assets::devices.path(), QSize(32, 32), palette::color(palette::kIconGrey), tile->devicePixelRatioF()));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QHBoxLayout;
    // No spacing here: the gap before the mark is the leading space in " (current)".
    title->setSpacing(0);
    auto* nameLabel = deviceTextLine(name, QuorvelFont::elementTitle(), tile);
    nameLabel->setObjectName(QStringLiteral("deviceName"));
    title->addWidget(nameLabel);
    if (isCurrent) {
        auto* current = deviceTextLine(QCoreApplication::translate("DeviceList", " (current)"), QuorvelFont::elementTitle(), tile,
                                       palette::kPrimaryPurple);
        current->setObjectName(QStringLiteral("currentDeviceMark"));
        title->addWidget(current);
    }
    title->addStretch(1);
    texts->addLayout(title);
    for (const QString& line : lines) texts->addWidget(deviceTextLine(line, QuorvelFont::hintRegular(), tile, linesColour));
    row->addLayout(texts, 1);
    return tile;
}

// Only for tiles laid out by a QHBoxLayout, such as those of deviceTile(); the cast below is
// unchecked. The texts take all the spare width, so a button added last stands at the right end.
void addDeviceMenu(QWidget* tile, const QString& objectName, const std::vector<DeviceMenuEntry>& entries)
{
    QToolButton* button =
        popupMenuButton(objectName, QCoreApplication::translate("DeviceList", "Device actions"), tile);
    QMenu* menu = button->menu();
    for (const DeviceMenuEntry& entry : entries) {
        QAction* action = menu->addAction(entry.icon, entry.text);
        action->setObjectName(entry.objectName);
        // The callback is copied into the connection, so the entries need not outlive this call.
        // With the tile as context, the connection ends when the tile is deleted.
        QObject::connect(action, &QAction::triggered, tile, entry.onChosen);
    }
    static_cast<QHBoxLayout*>(tile->layout())->addWidget(button, 0, Qt::AlignTop);
}

// Leaves the rows empty: fillRows is pure virtual and cannot reach the subclass from this
// constructor.
DeviceListFrame::DeviceListFrame(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(new QScrollArea(this));
    auto* inside = new QWidget(scroll);
    m_rows = new QVBoxLayout(inside);
    // The bottom margin lets the last row scroll clear of the connect button, which covers the
    // lowest 72 pixels: 56 high plus 16 from the edge.
    m_rows->setContentsMargins(16, 8, 16, 128);
    m_rows->setSpacing(0);
    scroll->setWidget(inside);
    capContentWidth(scroll, 32);
    column->addWidget(scroll);
}

// The order matters: old subscriptions and rows go before fillRows makes new ones. The stretch at
// the end keeps a short list at the top and is itself removed by the next clearRows().
void DeviceListFrame::rebuild()
{
    m_subscriber->clear();
    clearRows();
    fillRows(m_subscriber->subscriber());
    m_rows->addStretch(1);
}

void DeviceListFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        rebuild();
    }
}

// Only resizeEvent() gives the button its place, so add it before the frame gets its first size. A
// radius of 28 on a side of 56 makes it a circle.
void DeviceListFrame::addConnectNewDeviceButton(std::function<void()> onPressed)
{
    m_connectNewDevice = new QToolButton(this);
    m_connectNewDevice->setObjectName(QStringLiteral("connectNewDeviceButton"));
    m_connectNewDevice->setFixedSize(56, 56);
    m_connectNewDevice->setIconSize(QSize(32, 32));
    m_connectNewDevice->setIcon(QIcon(materialIcon(MaterialGlyph::add, 32, Qt::white, devicePixelRatioF())));
    m_connectNewDevice->setCursor(Qt::PointingHandCursor);
    m_connectNewDevice->setStyleSheet(filledRoundButtonStyle(palette::kPrimaryPurple, 28));
    connect(m_connectNewDevice, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    retranslate();
    m_connectNewDevice->raise();
}

void DeviceListFrame::retranslate()
{
    if (!m_connectNewDevice) return;
    m_connectNewDevice->setToolTip(QCoreApplication::translate("DeviceList", "Connect a new device"));
    m_connectNewDevice->setAccessibleName(m_connectNewDevice->toolTip());
}

// On a frame of 400 by 600 the button goes to 328, 528.
void DeviceListFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_connectNewDevice) return;
    m_connectNewDevice->move(width() - m_connectNewDevice->width() - 16, height() - m_connectNewDevice->height() - 16);
    m_connectNewDevice->raise();
}

// takeAt hands over the item, not its widget, so both are deleted. Spacings and the stretch have
// no widget, and deleting null does nothing. Pointers a subclass keeps to its rows are invalid
// afterwards.
void DeviceListFrame::clearRows()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void DeviceListFrame::addHeader(const QString& text)
{
    auto* header = deviceTextLine(text, QuorvelFont::hintRegular(), m_rows->parentWidget());
    header->setObjectName(QStringLiteral("deviceListHeader"));
    m_rows->addWidget(header);
}

void DeviceListFrame::addDangerNotice(const QString& text)
{
    m_rows->addSpacing(8);
    m_rows->addWidget(AdviceTile::warning(text, m_rows->parentWidget()));
}

// The layout takes over the tile, which the next clearRows() then deletes.
void DeviceListFrame::addTile(QWidget* tile)
{
    auto* divider = new QFrame(m_rows->parentWidget());
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kFaintNavy)));
    m_rows->addWidget(divider);
    m_rows->addWidget(tile);
}

// Without an alignment the row fills the width; with one it keeps its preferred size.
void DeviceListFrame::addRow(QWidget* row, Qt::Alignment alignment)
{
    m_rows->addWidget(row, 0, alignment);
}

}  // namespace tessaly
