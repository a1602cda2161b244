/*
 * Builds one row of the add menu, a text bubble followed by a round icon button at the right,
 * entirely in the constructor. Both parts get their own copy of the same callback, so a tap on
 * either does the same thing. The label is wrapped once for the window width passed in, so a row
 * does not adapt to a later width by itself.
 */
#include "ui/widgets/buttons/speed_dial_child.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly {

namespace {

constexpr int kBubblePaddingH = 12;
constexpr int kBubblePaddingV = 8;

}  // namespace

TessalySpeedDialChild::TessalySpeedDialChild(const QIcon& icon, const QString& label, std::function<void()> onTap,
                                             int windowWidth, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    // The stretch takes the spare width, which keeps the bubble and the button at the right edge.
    row->addStretch();

    const QFont font = QuorvelFont::bodyMedium().font;
    // A window 400 wide allows a bubble of 280, which leaves 280 - 24 - 2 - 8 = 246 for the text.
    // The lower bound of 0 keeps a very narrow window from giving a negative width.
    const int maxBubbleWidth = windowWidth * 7 / 10;
    // Padding, border and a little slack for the label's own margins.
    const int textWidth = std::max(0, maxBubbleWidth - 2 * kBubblePaddingH - 2 - 8);
    m_bubble = new QLabel;
    m_bubble->setObjectName(QStringLiteral("speedDialLabel"));
    m_bubble->setTextFormat(Qt::PlainText);
    m_bubble->setFont(font);
    m_bubble->setText(wrapAndElide(label, font, textWidth, kMaxLines, nullptr, m_bubble));
    m_bubble->setMaximumWidth(maxBubbleWidth);
    m_bubble->setStyleSheet(QStringLiteral("QLabel#speedDialLabel { background: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 8px; padding: %4px %5px; }")
                                .arg(palette::css(palette::kBubble), palette::css(palette::kNearBlack),
                                     palette::css(palette::kFaintNavy))
                                .arg(kBubblePaddingV)
                                .arg(kBubblePaddingH));
    auto* shadow = new QGraphicsDropShadowEffect(m_bubble);
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(3);
    shadow->setColor(QColor(0, 0, 0, 26));
    m_bubble->setGraphicsEffect(shadow);
    auto* bubbleArea = new ClickableArea(onTap, m_bubble, {}, true);
    // Takes the whole label, since the text on show may have been cut.
    bubbleArea->setAccessibleName(label);
    row->addWidget(bubbleArea, 0, Qt::AlignVCenter);

    m_button = new QToolButton;
    m_button->setObjectName(QStringLiteral("speedDialButton"));
    m_button->setIcon(icon);
    m_button->setIconSize(QSize(24, 24));
    m_button->setFixedSize(40, 40);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setAccessibleName(label);
    m_button->setStyleSheet(filledRoundButtonStyle(palette::kSecondaryLavender, 20));
    // Calling an empty std::function would throw, so a row without an action ignores the click.
    connect(m_button, &QToolButton::clicked, this, [onTap] {
        if (onTap) onTap();
    });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
}

}  // namespace tessaly
