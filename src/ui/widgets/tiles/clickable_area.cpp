/*
 * Turns a left press and release, or a key press, into a call of the tap action. The press handler
 * remembers whether the press landed on a part that counts, and the release handler asks the same
 * question of the release point, so dragging off before letting go cancels the tap.
 */
#include "ui/widgets/tiles/clickable_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/focus_ring.h"

namespace tessaly {

ClickableArea::ClickableArea(std::function<void()> onTap, QWidget* child, const QString& tooltip, bool opaque,
                             QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_child(child), m_opaque(opaque)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip);
    setFocusPolicy(Qt::StrongFocus);
}

bool ClickableArea::hits(const QPoint& position) const
{
    if (!rect().contains(position)) return false;
    // The child's geometry is in this widget's coordinates, as the position is, so no mapping is
    // needed.
    return m_opaque || m_child->geometry().contains(position);
}

void ClickableArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton && hits(event->position().toPoint());
    // An ignored press goes on to the parent widget.
    if (m_pressed) event->accept();
    else event->ignore();
}

void ClickableArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && hits(event->position().toPoint());
    // Cleared before the action runs, so an action with its own event loop finds no press pending.
    m_pressed = false;
    if (tap && m_onTap) m_onTap();
}

void ClickableArea::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (m_onTap) m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClickableArea::paintEvent(QPaintEvent*)
{
    if (!hasFocus()) return;
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), 6);
}

}  // namespace tessaly
