/*
 * Shows a one-time password on request, with a ring counting down its validity.
 * TotpCard::makeCode() drives a three-step cycle: nothing shown, the current code, the following
 * code, then nothing again. The user starts the cycle, and after that the ring's finished() signal
 * calls makeCode() to move on. showState() then brings label, buttons and visibility in line with
 * m_shownCode. All times come from totpTiming(), so clock and timer speed can be replaced
 * together.
 */
#include "app/pages/accounts/totp_card.h"

#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/accounts/account_widgets.h"
#include "app/pages/accounts/totp_code.h"
#include "core/error_reporter_interface.h"
#include "stories/totp/totp_stories.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/tiles/tile_card.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

constexpr int kRingSize = 24;

// Turns clock time into timer time: 30000 ms at a scale of 10 becomes 3000 ms. Negative spans
// become 0, since a timer interval cannot be negative.
int scaledMs(std::int64_t ms)
{
    return static_cast<int>(std::max<double>(0, static_cast<double>(ms) / totpTiming().timeScale));
}

}  // namespace

// m_end fires once and ends the cycle; m_tick just repaints, and is stopped first so no repaints
// go on after finished().
CountdownRing::CountdownRing(QWidget* parent) : QWidget(parent), m_end(new QTimer(this)), m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("totpCountdown"));
    setFixedSize(kRingSize + 8, kRingSize + 8);
    m_end->setSingleShot(true);
    connect(m_end, &QTimer::timeout, this, [this] {
        m_tick->stop();
        emit finished();
    });
    connect(m_tick, &QTimer::timeout, this, [this] { update(); });
}

void CountdownRing::start(int periodSeconds, int elapsedSeconds)
{
    m_period = std::max(1, periodSeconds);
    // A period of 30 with 12 seconds elapsed leaves 18000 ms. m_endMs keeps that unscaled, to be
    // compared with the same clock later, while the timer below gets the scaled length.
    const std::int64_t left = std::int64_t{m_period - elapsedSeconds} * 1000;
    m_endMs = totpTiming().nowMs() + left;
    m_end->start(scaledMs(left));
    // Repaints four times a second at normal speed; the floor of 16 ms limits repainting when the
    // scale is high.
    m_tick->start(std::max(16, scaledMs(250)));
    update();
}

void CountdownRing::stop()
{
    m_end->stop();
    m_tick->stop();
}

int CountdownRing::secondsLeft() const
{
    const std::int64_t leftMs = std::max<std::int64_t>(0, m_endMs - totpTiming().nowMs());
    // Rounds up, so 17001 ms reads as 18 and the number reaches 0 only when no time is left.
    return static_cast<int>((leftMs + 999) / 1000);
}

void CountdownRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is inset by 4 pixels so that its 4 pixel wide pen is not cut off at the widget's
    // edge.
    const QRectF ring(4, 4, kRingSize, kRingSize);
    painter.setPen(QPen(Qt::white, 4));
    painter.setBrush(Qt::white);
    painter.drawEllipse(ring);
    const double leftMs = static_cast<double>(std::max<std::int64_t>(0, m_endMs - totpTiming().nowMs()));
    const double fraction = std::min(1.0, leftMs / (m_period * 1000.0));
    QPen arc(palette::color(palette::kPrimaryPurple), 4);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock, so 90 * 16
    // starts at the top. With 15 of 30 seconds left the span is 0.5 * 360 * 16 = 2880, half the
    // circle.
    painter.drawArc(ring, 90 * 16, static_cast<int>(fraction * 360 * 16));
    painter.setPen(palette::color(palette::kMutedSlate));
    painter.setFont(QuorvelFont::hintMedium().font);
    painter.drawText(ring, Qt::AlignCenter, QString::number(secondsLeft()));
}

// A key with no period, or with one of zero or less, is counted down over 30 seconds.
TotpCard::TotpCard(TotpUrlDescriptor totp, bool hasAccess, QWidget* parent)
    : QWidget(parent), m_totp(std::move(totp)), m_period(m_totp.period && *m_totp.period > 0 ? static_cast<int>(*m_totp.period) : 30)
{
    setObjectName(QStringLiteral("totpCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString title = QCoreApplication::translate("TotpCard", "TOTP code");
    // Returns before the ring and buttons exist, so they stay null; makeCode() checks m_ring for
    // this reason.
    if (!hasAccess) {
        layout->addWidget(new NoAccessContentCard(title));
        return;
    }
    m_content = new QWidget;
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    m_code = plainLabel({}, QuorvelFont::subTitle());
    m_code->setObjectName(QStringLiteral("totpCode"));
    QFont font = m_code->font();
    font.setPixelSize(20);
    m_code->setFont(font);
    row->addWidget(m_code);
    m_ring = new CountdownRing;
    row->addWidget(m_ring);
    row->addStretch();
    connect(m_ring, &CountdownRing::finished, this, [this] { makeCode(); });
    m_generate = cardIconButton("generateTotpButton", MaterialGlyph::restartAlt, QCoreApplication::translate("TotpCard", "Generate a TOTP code"), [this] { makeCode(); });
    m_copy = new ClipboardButton(std::nullopt, title, true);
    m_copy->setObjectName(QStringLiteral("copyTotpButton"));
    auto* card = new TileCard(title, m_content, [this] {
        if (m_shownCode.isEmpty()) {
            makeCode();
        } else {
            copyValueWithToast(m_shownCode, QCoreApplication::translate("TotpCard", "TOTP code"), true);
        }
    }, {m_generate, m_copy});
    card->textArea()->setObjectName(QStringLiteral("totpCardText"));
    layout->addWidget(card);
    showState();
}

void TotpCard::makeCode()
{
    if (m_busy || !m_ring) return;
    m_busy = true;
    // Clears the flag on every way out, including the early return after a failed code.
    struct Release {
        TotpCard* card;
        ~Release() { card->m_busy = false; }
    } release{this};
    // One clock reading serves both the code and its remaining time, so the two cannot fall on
    // different sides of a window change.
    const std::int64_t seconds = totpTiming().nowMs() / 1000;
    // A key that cannot make a code leaves the card as it was, ready for the next request; the
    // event loop cannot carry the failure further, so it is reported here.
    QString code;
    if (m_step != 2) {
        try {
            code = QString::fromStdString(TotpStories::generateTotpAt(m_totp, seconds));
        } catch (...) {
            errorReporter().reportException(std::current_exception(), "generateTotp");
            TessalyNotifications::error(QCoreApplication::translate("TotpCard", "An error occured."));
            return;
        }
    }
    // Started 12 seconds into a 30 second window, the first code runs for 18 seconds. When that
    // ends, step 1 makes a code from the new time and gives it a full period; the end of that one
    // clears the card.
    if (m_step == 0) {
        m_firstRemaining = static_cast<int>(TotpStories::remainingTotpSecondsAt(m_totp, seconds));
        m_shownCode = code;
        m_ring->start(m_period, m_period - m_firstRemaining);
        m_step = 1;
    } else if (m_step == 1) {
        m_ring->start(m_period, 0);
        m_shownCode = code;
        m_step = 2;
    } else {
        m_shownCode.clear();
        m_ring->stop();
        m_step = 0;
    }
    showState();
}

void TotpCard::showState()
{
    const bool shown = !m_shownCode.isEmpty();
    // The blanks exist in the label only: the copy button and a tap on the card use the ungrouped
    // m_shownCode.
    m_code->setText(groupTotpCode(m_shownCode));
    m_content->setVisible(shown);
    m_generate->setVisible(!shown);
    m_copy->setVisible(shown);
    m_copy->setValue(shown ? std::optional<QString>(m_shownCode) : std::nullopt);
}

}  // namespace tessaly
