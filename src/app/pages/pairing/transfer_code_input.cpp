/*
 * Holds the entry row for a one-time transfer code and the functions that shape, hint at and check
 * such a code. While the user types, the field's formatter passes the text through
 * transferCodeCharacters, and validate() asks the field for a verdict that comes from
 * transferCodeValidator. One sentence, noCameraText, serves both the tooltip of the disabled scan
 * button and the notice below the row.
 */
#include "app/pages/pairing/transfer_code_input.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QStringList>

#include "ui/theme/assets.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

// Returns std::nullopt for a valid code and otherwise the translated message to show.
std::optional<QString> transferCodeValidator(const QString& code)
{
    if (code.isEmpty()) return QCoreApplication::translate("PhysicalDataTransferCodeInput", "This field is required");
    // The first part is the server's identifier of the transfer, whatever its length; the two
    // others are the eight-character secrets drawn by the sending device.
    const QStringList parts = code.split(QLatin1Char('-'));
    // split keeps empty parts, so a trailing dash counts: "42-abcdefgh-" gives three parts, the
    // last of length 0, and fails, while "42-abcdefgh-12345678" passes. toUcs4 counts code points,
    // so a character stored as two UTF-16 units is one of the eight.
    const bool wellFormed = parts.size() == 3 && !parts[0].isEmpty() && parts[1].toUcs4().size() == 8 &&
                            parts[2].toUcs4().size() == 8;
    if (wellFormed) return std::nullopt;
    return QCoreApplication::translate("PhysicalDataTransferCodeInput", "Wrong format");
}

QString transferCodeHint()
{
    return QStringLiteral("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX-XXXXXXXX-XXXXXXXX");
}

QString transferCodeCharacters(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges are spelled out because QChar's own letter and digit tests also accept
        // accented letters and digits of other scripts. Here "ab c-1é" becomes "abc-1".
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-') kept += c;
    }
    return kept;
}

QString noCameraText()
{
    return QCoreApplication::translate("QRButton", "Scanning with a camera is not available on this computer: type the code.");
}

QrScanButton::QrScanButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("qrScanButton"));
    const QString text = QCoreApplication::translate("QRButton", "Scan");
    setText(text);
    setAccessibleName(text);
    setToolTip(noCameraText());
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Dark grey although disabled: the picture says what the button would do.
    QIcon icon;
    // Without a picture of its own for the disabled mode, QIcon would derive a greyed one from the
    // normal picture. The two ratios give it one pixmap for standard and one for high-density
    // screens.
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap picture = SvgIcon(Assets::qrCodeScanner.path(), QSize(36, 36), palette::color(palette::kIconGrey), ratio);
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(picture, QIcon::Disabled);
    }
    setIcon(icon);
    setIconSize(QSize(36, 36));
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 6px; padding: 6px 10px; color: %2; }"
                                 "QToolButton:focus { %3 padding: 4px 8px; }")
                      .arg(palette::css(palette::kDisabledGrey), palette::css(palette::kIconGrey), focusRing()));
    setEnabled(false);
}

PhysicalDataTransferCodeInput::PhysicalDataTransferCodeInput(const QString& initialCode,
                                                             std::function<void(const QString&)> onSubmitted,
                                                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("transferCodeInput"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    row->setSpacing(12);
    row->addWidget(new QrScanButton, 0, Qt::AlignTop);
    FreezeSafeTextFormField::Options options;
    options.label = QCoreApplication::translate("PhysicalDataTransferCodeInput", "Code");
    options.hint = transferCodeHint();
    options.autocorrect = false;
    options.suggestions = false;
    options.validator = transferCodeValidator;
    options.formatters = {[](const TextEditValue&, const TextEditValue& typed) {
        TextEditValue kept = typed;
        kept.text = transferCodeCharacters(typed.text);
        // Filtering the text left of the caret tells how many kept characters precede it. For "ab
        // cd" with the caret at 4, "ab c" shrinks to "abc", so the caret goes to 3. Base and
        // extent get the same value, which collapses any selection.
        kept.selectionBase = kept.selectionExtent = static_cast<int>(transferCodeCharacters(typed.text.left(typed.selectionExtent)).size());
        return kept;
    }};
    options.onSubmitted = std::move(onSubmitted);
    m_field = new FreezeSafeTextFormField(options);
    m_field->lineEdit()->setObjectName(QStringLiteral("transferCodeField"));
    m_field->lineEdit()->setAccessibleName(options.label);
    m_field->setText(initialCode);
    row->addWidget(m_field, 1);
    QLabel* noCamera = plainLabel(noCameraText(), QuorvelFont::hintRegular());
    noCamera->setObjectName(QStringLiteral("noCameraNotice"));
    noCamera->setWordWrap(true);
    column->addWidget(noCamera);
}

QString PhysicalDataTransferCodeInput::code() const { return m_field->text(); }

bool PhysicalDataTransferCodeInput::validate() { return m_field->validate(); }

}  // namespace tessaly
