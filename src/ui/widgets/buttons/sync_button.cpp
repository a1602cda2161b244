/*
 * Shows the network and the synchronisation state as a cloud with a small round badge, and runs a
 * callback when clicked. rebuild() subscribes to both notifiers and derives the icon, the tip, the
 * enabled state and the animation from them; paintEvent() then draws the badge over what the base
 * class painted. The animation only supplies an angle: each step asks for a repaint, which reads
 * the current value.
 */
#include "ui/widgets/buttons/sync_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QVariantAnimation>

#include "state/app/sync_state.h"
#include "state/app/tessaly_connectivity.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"

namespace tessaly {

namespace {
constexpr int kCloudSize = 24;
constexpr int kSyncBadgeSize = 14;
}  // namespace

SyncButton::SyncButton(std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent),
      m_onPressed(std::move(onPressed)),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_turn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("syncButton"));
    setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kCloudSize, kCloudSize));
    // Anticlockwise: one full turn a second.
    m_turn->setStartValue(360.0);
    m_turn->setEndValue(0.0);
    m_turn->setDuration(1000);
    // A count of -1 repeats until stop() is called, which rebuild() does.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QToolButton::clicked, this, [this] {
        // The synchronisation state is read afresh at the click, while m_online dates from the
        // last rebuild().
        if (m_online && synchronizationState().value() != SyncState::syncing && m_onPressed) m_onPressed();
    });
    // Gives the button its first look and its first subscriptions, so it has to come after the
    // subscriber and the animation exist.
    rebuild();
}

bool SyncButton::isTurning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void SyncButton::rebuild()
{
    // Cleared before listening again, so that subscriptions do not pile up from one run to the
    // next.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(synchronizationState());
    m_subscriber->subscriber().listen(connectivity());
    m_online = connectivity().value();
    const SyncState state = synchronizationState().value();
    const QColor grey = palette::color(palette::kIconGrey);
    setIcon(materialButtonIcon(m_online ? MaterialGlyph::cloud : MaterialGlyph::cloudOff, kCloudSize, grey));
    QString tip;
    // Being offline comes first, whatever the synchronisation state says.
    if (!m_online) {
        tip = tr("No network connection");
    } else if (state == SyncState::syncing) {
        tip = tr("Synchronising");
    } else if (state == SyncState::success) {
        tip = tr("Synchronised");
    } else {
        tip = tr("Retry synchronization");
    }
    setToolTip(tip);
    setAccessibleName(tip);
    // Offline the button has no action; while syncing it is disabled.
    setEnabled(m_online && state != SyncState::syncing);
    if (m_online && state == SyncState::syncing) {
        if (!isTurning()) m_turn->start();
    } else {
        // Also reached when the network drops during a synchronisation; a stopped animation asks
        // for no more repaints.
        m_turn->stop();
    }
    update();
}

void SyncButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!m_online) return;
    const SyncState state = synchronizationState().value();
    QRgb colour = palette::kTeal;
    MaterialGlyph glyph = MaterialGlyph::check;
    if (state == SyncState::syncing) {
        colour = palette::kWarningOrange;
        glyph = MaterialGlyph::sync;
    } else if (state == SyncState::failure) {
        colour = palette::kErrorRed;
        glyph = MaterialGlyph::syncProblem;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a button of 40 by 40 the cloud starts at 8 and its right() is 31, so the badge starts at
    // 31 - 14 + 4 = 21 and ends at 35, a little past the cloud's lower right corner.
    const QRect cloud = QRect(QPoint(0, 0), iconSize()).translated((width() - kCloudSize) / 2, (height() - kCloudSize) / 2);
    const QRectF badge(cloud.right() - kSyncBadgeSize + 4, cloud.bottom() - kSyncBadgeSize + 4, kSyncBadgeSize, kSyncBadgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::color(colour));
    painter.drawEllipse(badge);
    const QPixmap mark = materialIcon(glyph, kSyncBadgeSize - 4, Qt::white, devicePixelRatioF());
    // With the origin at the badge's centre, the rotation turns the mark on the spot.
    painter.translate(badge.center());
    if (state == SyncState::syncing) painter.rotate(m_turn->currentValue().toDouble());
    // A pixmap's size is in device pixels: one 20 wide at a ratio of 2 measures 10 here and is
    // drawn from -5.
    const QSizeF markSize = QSizeF(mark.size()) / mark.devicePixelRatio();
    painter.drawPixmap(QPointF(-markSize.width() / 2, -markSize.height() / 2), mark);
}

void SyncButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The tip is stored as translated text, so a new language needs it set again.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

}  // namespace tessaly
