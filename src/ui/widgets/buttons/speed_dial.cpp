/*
 * A round button that opens a column of entries above itself. Whether it is open lives in a shared
 * flag: presses on the button or an entry, Escape and presses elsewhere write it, and follow()
 * brings the icon, the names and the menu into line with it. The menu is a child of the host
 * rather than of the button, so its place has to be worked out again when either one moves or
 * changes size. A filter on the whole application runs while the menu is open.
 */
#include "ui/widgets/buttons/speed_dial.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/buttons/speed_dial_child.h"

namespace tessaly {

namespace {

// Whether a press at that screen point falls on the widget.
bool pressedOn(const QWidget* widget, const QPointF& global)
{
    return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(global.toPoint()));
}

}  // namespace

SpeedDial::SpeedDial(ValueNotifier<bool>& open, QWidget* host, std::vector<SpeedDialEntry> entries, QWidget* parent)
    : QToolButton(parent), m_open(open), m_host(host), m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("speedDialAddButton"));
    setFixedSize(48, 48);
    setIconSize(QSize(24, 24));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(filledRoundButtonStyle(palette::kPrimaryPurple, 24));
    connect(this, &QToolButton::clicked, this, [this] {
        m_open.setValue(!m_open.value());
        follow();
    });

    m_menu = new QWidget(host);
    m_menu->setObjectName(QStringLiteral("speedDialMenu"));
    auto* column = new QVBoxLayout(m_menu);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_menu->hide();
    host->installEventFilter(this);
    fillMenu();

    // Needed before the first follow(), which subscribes through it.
    m_subscriber = new RebuildSubscriber(this, [this] { follow(); });
    follow();
}

SpeedDial::~SpeedDial()
{
    qApp->removeEventFilter(this);
    // The host is the menu's parent, so the menu would otherwise outlive the button.
    delete m_menu;
}

void SpeedDial::setEntries(std::vector<SpeedDialEntry> entries)
{
    m_entries = std::move(entries);
    fillMenu();
    place();
}

void SpeedDial::fillMenu()
{
    auto* column = static_cast<QVBoxLayout*>(m_menu->layout());
    // takeAt() hands over the item, and deleting an item does not delete its widget, so both are
    // deleted here.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Each bubble is as wide as the window allows when the entries are made.
    m_builtForWidth = window()->width();
    QPointer<SpeedDial> self(this);
    for (const SpeedDialEntry& entry : m_entries) {
        // Copied into the callback, which then does not depend on m_entries staying unchanged.
        const std::function<void()> action = entry.onTap;
        auto* child = new TessalySpeedDialChild(
            entry.icon, entry.label,
            [self, action] {
                // Closed at once, so that what the action opens is not covered by the menu.
                if (self) {
                    self->m_open.setValue(false);
                    self->follow();
                }
                if (action) action();
            },
            m_builtForWidth, m_menu);
        child->setObjectName(entry.objectName);
        column->addWidget(child, 0, Qt::AlignRight);
    }
}

void SpeedDial::follow()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(m_open);
    const bool open = m_open.value();
    setIcon(materialButtonIcon(open ? MaterialGlyph::close : MaterialGlyph::add, 24, Qt::white));
    setAccessibleName(open ? tr("Close") : tr("Add"));
    setToolTip(accessibleName());
    // Icon and names are refreshed before this test, the menu only on a real change. A second call
    // for the same flag value, as after a press that also notifies the subscriber, therefore stops
    // here.
    if (!m_menu || open == m_menu->isVisibleTo(m_menu->parentWidget())) return;
    if (open) {
        // The window may have been resized while the menu was closed.
        if (window()->width() != m_builtForWidth) fillMenu();
        m_menu->show();
        // Comes after show(), since place() does nothing for a hidden menu.
        place();
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        m_menu->hide();
    }
}

void SpeedDial::place()
{
    if (!m_menu || !m_host || !m_menu->isVisibleTo(m_host) || !m_host->isAncestorOf(this)) return;
    m_menu->adjustSize();
    const QSize size = m_menu->sizeHint();
    // The menu's right edge meets the button's, with a gap of 8 between them in height. For a
    // corner at (348, 500) and a menu of 160 by 200, it goes to (188, 292). Negative results
    // become 0, which keeps the top left inside the host.
    const QPoint corner = mapTo(m_host.data(), QPoint(width(), 0));
    m_menu->setGeometry(std::max(0, corner.x() - size.width()), std::max(0, corner.y() - size.height() - 8),
                        size.width(), size.height());
    m_menu->raise();
}

bool SpeedDial::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        place();
    } else if (watched == m_host && event->type() == QEvent::ChildAdded && m_menu && m_menu->isVisibleTo(m_host)) {
        // A newer sibling would cover the open menu.
        m_menu->raise();
    } else if (event->type() == QEvent::KeyPress && m_open.value() &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape closes the menu as a press outside does; the keyboard goes on from the button.
        m_open.setValue(false);
        follow();
        if (m_menu && QApplication::focusWidget() && m_menu->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        // Consumed, so the same Escape does not also reach the focused widget.
        return true;
    } else if (event->type() == QEvent::MouseButtonPress && m_open.value()) {
        const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
        // A press on the button is left to its own click: closing here would make that click open
        // the menu again. Other presses still go on to their target.
        if (!pressedOn(m_menu, global) && !pressedOn(this, global)) m_open.setValue(false);
    }
    return QToolButton::eventFilter(watched, event);
}

void SpeedDial::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_subscriber) follow();
}

void SpeedDial::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!hasFocus()) return;
    // The theme's ring barely shows on the button's own colour: a white one inside it tells the
    // focus at a glance.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    // On the 48 wide button this is a circle 40 across, 4 in from the edge.
    painter.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
}

void SpeedDial::moveEvent(QMoveEvent* event)
{
    QToolButton::moveEvent(event);
    place();
}

}  // namespace tessaly
