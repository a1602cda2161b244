/*
 * Shows a small coloured badge whose name, font and colours are set once from its two flags. Only
 * the text is set again, when the language changes.
 */
#include "ui/widgets/labels/vault_kind_label.h"

#include <QEvent>

#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"

namespace tessaly {

VaultKindLabel::VaultKindLabel(bool isPro, bool isLong, QWidget* parent)
    : QLabel(parent), m_isPro(isPro), m_isLong(isLong)
{
    setObjectName(isPro ? QStringLiteral("proVaultLabel") : QStringLiteral("persoVaultLabel"));
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(isLong ? QuorvelFont::tag().font : QuorvelFont::bodySemiBold().font);
    // Personal: light green with dark green text; professional: light purple.
    const QRgb fill = isPro ? 0xFFE0E1FA : 0xFFB2F5EA;
    // The short badge is near black for both kinds; only the long one has a text colour of its own
    // for each.
    const QRgb text = isLong ? (isPro ? palette::kPrimaryPurple : 0xFF234E52) : palette::kNearBlack;
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 4px;"
                                 " padding: 2px 6px; }")
                      .arg(palette::css(fill), palette::css(text), palette::css(palette::kOutlinedBorder)));
    retranslate();
}

void VaultKindLabel::retranslate()
{
    if (!m_isLong) {
        setText(m_isPro ? QStringLiteral("PRO") : QStringLiteral("PERSO"));
        return;
    }
    // Capitals are made after translation, so a translated text shows in them too. The short words
    // above are not translated.
    setText((m_isPro ? tr("PRO vault") : tr("PERSONAL vault")).toUpper());
}

void VaultKindLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QLabel::changeEvent(event);
}

}  // namespace tessaly
