#include "ui/widgets/buttons/speed_dial.h"

#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/widgets/buttons/speed_dial_child.h"

namespace tessaly {

namespace {

// The unfolded entries: a popup, so a click anywhere else closes it.
class SpeedDialMenu : public QFrame {
public:
    SpeedDialMenu(QWidget* anchor, std::function<void()> onHidden)
        : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), m_onHidden(std::move(onHidden))
    {
        setObjectName(QStringLiteral("speedDialMenu"));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        if (m_onHidden) m_onHidden();
    }

private:
    std::function<void()> m_onHidden;
};

}  // namespace

SpeedDial::SpeedDial(ValueNotifier<bool>& open, std::vector<SpeedDialEntry> entries, QWidget* parent)
    : QToolButton(parent), m_open(open), m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("speedDialAddButton"));
    setFixedSize(48, 48);
    setIconSize(QSize(24, 24));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 24px; }")
                      .arg(palette::css(palette::kPrimaryPurple)));
    connect(this, &QToolButton::clicked, this, [this] { m_open.setValue(!m_open.value()); });
    m_subscriber = new RebuildSubscriber(this, [this] { follow(); });
    follow();
}

SpeedDial::~SpeedDial()
{
    delete m_menu;
}

void SpeedDial::follow()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(m_open);
    const bool open = m_open.value();
    setIcon(materialButtonIcon(open ? MaterialGlyph::close : MaterialGlyph::add, 24, Qt::white));
    setAccessibleName(open ? tr("Close") : tr("Add"));
    setToolTip(accessibleName());
    if (open && !m_menu) showMenu();
    if (!open && m_menu) hideMenu();
}

void SpeedDial::showMenu()
{
    QPointer<SpeedDial> self(this);
    m_menu = new SpeedDialMenu(this, [self] {
        if (self && self->m_open.value()) self->m_open.setValue(false);
    });
    auto* column = new QVBoxLayout(m_menu);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const int windowWidth = window() ? window()->width() : 400;
    for (const SpeedDialEntry& entry : m_entries) {
        const std::function<void()> action = entry.onTap;
        auto* child = new TessalySpeedDialChild(entry.icon, entry.label, [self, action] {
            if (self) self->m_open.setValue(false);
            if (action) action();
        }, windowWidth);
        child->setObjectName(entry.objectName);
        column->addWidget(child);
    }
    m_menu->adjustSize();
    const QPoint corner = mapToGlobal(QPoint(width(), 0));
    m_menu->move(corner.x() - m_menu->width(), corner.y() - m_menu->height() - 8);
    m_menu->show();
}

void SpeedDial::hideMenu()
{
    QFrame* menu = m_menu;
    m_menu = nullptr;
    menu->hide();
    menu->deleteLater();
}

}  // namespace tessaly
