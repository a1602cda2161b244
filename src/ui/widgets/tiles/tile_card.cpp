/*
 * Builds a card as a row: a clickable column with the title and an optional subtitle, then the
 * trailing widgets. The two subtitle functions make labels that a caller can pass in as that
 * subtitle. The tap action is handed to the clickable area, so the card itself handles no input.
 */
#include "ui/widgets/tiles/tile_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly {

QLabel* TileCardTextSubtitle(const QString& text, QWidget* parent)
{
    auto* label = new WrappingLabel(text, parent);
    label->setFont(QuorvelFont::bodyNormal().font);
    label->setObjectName(QStringLiteral("tileSubtitle"));
    return label;
}

ElidedLabel* TileCardUrlSubtitle(const QString& url, QWidget* parent)
{
    auto* label = new ElidedLabel(url, parent);
    label->setObjectName(QStringLiteral("tileUrlSubtitle"));
    // On one line, cut with an ellipsis; its tooltip holds it whole, its open and copy buttons act on it whole.
    label->setProperty(kCutByRuleProperty, true);
    label->setFont(QuorvelFont::bodyMedium().font);
    return label;
}

TileCard::TileCard(const QString& title, QWidget* subtitle, std::function<void()> onTap,
                   const QList<QWidget*>& trailing, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tileCard"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names the object because labels are QFrames too and would otherwise get the
    // border.
    setStyleSheet(QStringLiteral("QFrame#tileCard { background: white; border: 1px solid %1; border-radius: 8px; }")
                      .arg(palette::css(palette::kFaintNavy)));
    auto* row = new QHBoxLayout(this);
    // One pixel on each side keeps the children off the border.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    auto* text = new QWidget;
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(8, 4, 4, 4);
    column->setSpacing(0);
    // This stretch and the one at the end centre the text when the trailing widgets make the row
    // taller.
    column->addStretch();
    column->addSpacing(4);
    m_title = plainLabel(title, QuorvelFont::bodyNormal());
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kMutedSlate)));
    column->addWidget(m_title);
    if (subtitle) {
        column->addSpacing(4);
        column->addWidget(subtitle);
    }
    column->addSpacing(4);
    column->addStretch();
    // Opaque, so that clicks beside a short title count as well.
    m_area = new ClickableArea(std::move(onTap), text, {}, true);
    m_area->setAccessibleName(title);
    row->addWidget(m_area, 1);
    // As siblings of the clickable area, these get their own clicks without running the tap
    // action.
    for (QWidget* widget : trailing) row->addWidget(widget, 0, Qt::AlignVCenter);
}

}  // namespace tessaly
