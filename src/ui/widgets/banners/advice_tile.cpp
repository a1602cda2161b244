/*
 * Builds a coloured tile once, in the constructor, from an icon and a wrapping text; warning()
 * only supplies fixed arguments to it, and text() reads the label back.
 */
#include "ui/widgets/banners/advice_tile.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

AdviceTile::AdviceTile(QColor background, const QPixmap& icon, const QString& text, QColor textColor, int spacing,
                       QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("adviceTile"));
    // The id selector keeps the background and rounding off the child labels. QColor::name()
    // yields #rrggbb, so an alpha value isn't carried over.
    setStyleSheet(QStringLiteral("#adviceTile { background: %1; border-radius: 4px; }").arg(background.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(spacing, spacing, spacing, spacing);
    row->setSpacing(8);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icon);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    m_text = plainLabel(text, QuorvelFont::hintRegular());
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(textColor.name()));
    row->addWidget(m_text, 1);
}

AdviceTile* AdviceTile::warning(const QString& text, QWidget* parent)
{
    return new AdviceTile(palette::color(palette::kWarningOrange), materialIcon(MaterialGlyph::warning, 20, Qt::white),
                          text, Qt::white, 8, parent);
}

QString AdviceTile::text() const
{
    return m_text->text();
}

}  // namespace tessaly
