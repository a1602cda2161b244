#include "ui/widgets/banners/loading_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "state/app/loading_state.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

Loader::Loader(QColor color, QWidget* parent) : QWidget(parent), m_color(color), m_turn(new QVariantAnimation(this))
{
    setFixedSize(64, 64);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1200);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void Loader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void Loader::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}

void Loader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, 7);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF circle(QPointF(width() / 2.0 - 25 + 3.5, height() / 2.0 - 25 + 3.5), QSizeF(43, 43));
    const int start = static_cast<int>(-m_turn->currentValue().toDouble() * 16);
    // Two arcs of a quarter turn each, half a turn apart.
    painter.drawArc(circle, start, 90 * 16);
    painter.drawArc(circle, start + 180 * 16, 90 * 16);
}

LoadingOverlay::LoadingOverlay(QWidget* parent)
    : QWidget(parent),
      m_subscriber(this, [this] { rebuild(); }),
      m_text(plainLabel({}, QuorvelFont::bodyNormal())),
      m_cancel(new OutlinedButton(
          [] {
              if (const auto cancel = loadingStateNotifier().value().cancel) (*cancel)();
          },
          tr("Cancel")))
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setAccessibleName(QStringLiteral("loading"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(16);
    column->addStretch();
    column->addWidget(new Loader(Qt::white), 0, Qt::AlignHCenter);
    m_text->setObjectName(QStringLiteral("loadingText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_text);
    m_cancel->setObjectName(QStringLiteral("loadingCancel"));
    m_cancel->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addStretch();
    parent->installEventFilter(this);
    hide();
    rebuild();
    m_withdrawnCancel = loadingStateNotifier().subscribe([this] {
        if (!loadingStateNotifier().value().cancel && m_cancel->isVisible()) {
            rebuild();
            if (isVisible()) repaint();
        }
    });
}

QString LoadingOverlay::text() const
{
    return m_text->isVisible() ? m_text->text() : QString();
}

void LoadingOverlay::rebuild()
{
    m_subscriber.clear();
    m_subscriber.subscriber().listen(loadingStateNotifier());
    const LoadingState& state = loadingStateNotifier().value();
    m_text->setText(state.text ? QString::fromStdString(*state.text) : QString());
    m_text->setVisible(state.text.has_value());
    m_cancel->setVisible(state.cancel != nullptr);
    // Whether it is shown within the window, not on screen: a loader that ends while the window is
    // hidden (in the tray, or by a quit that did not end the app) must not come back with it.
    if (state.isLoading == !isHidden()) return;
    if (state.isLoading) {
        setGeometry(parentWidget()->rect());
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
    } else {
        hide();
    }
}

bool LoadingOverlay::event(QEvent* event)
{
    switch (event->type()) {
    // Keys reach the veil while it holds the focus; a shortcut override accepted here turns
    // Escape and friends into plain key presses, which it then drops.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        event->accept();
        return true;
    case QEvent::FocusOut:
        // Nothing underneath may take the focus back while the veil is up; what stands above it
        // (a question laid over the whole window) keeps it.
        if (isVisible()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWidget* focused = QApplication::focusWidget();
                    if (isVisible() && focused != this && (!focused || parentWidget()->isAncestorOf(focused))) setFocus();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) raise();
    return false;
}

void LoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor veil = palette::color(palette::kNearBlack);
    veil.setAlphaF(0.5);
    painter.fillRect(rect(), veil);
}

}  // namespace tessaly
