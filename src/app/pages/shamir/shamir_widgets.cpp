/*
 * Builds the small widgets, date texts and error toast shared by the screens around it. The label
 * helpers return a QLabel subclass that lays its text out in a temporary QTextDocument, and it
 * measures and paints through the same document() helper, so the height it asks for matches the
 * lines it draws. The level and struck-through helpers are built on shamirText and inherit that
 * wrapping. The layout helpers add to a widget, column or dialog that the caller supplies, and the
 * date helpers convert to local time before formatting.
 */
#include "app/pages/shamir/shamir_widgets.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

#include "model/exceptions/tessaly_exception.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/exception_messages.h"
#include "ui/l10n/language.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// Read again at each call rather than kept, so a text formatted after a language change uses the
// new locale.
std::string localeName()
{
    return Language::localeName().toStdString();
}

// A label whose lines break between words, and inside a word too long for a line (an e-mail
// address on a narrow window): it never asks for more width than a few characters.
class AnywhereWrappedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // A few characters wide and its lines' height at its widest: the layouts ask the height for
    // the width they give it.
    QSize minimumSizeHint() const override
    {
        // Independent of the text: with 7-pixel average characters and no margins this is 28
        // pixels, however long the longest word is.
        return {contentsMargins().left() + contentsMargins().right() + 4 * fontMetrics().averageCharWidth(),
                sizeHint().height()};
    }

    QSize sizeHint() const override
    {
        // Rounded up because a truncated width would be too narrow: an ideal width of 100.2 cut to
        // 100 could push the last word onto a second line.
        const QMargins margins = contentsMargins();
        const std::unique_ptr<QTextDocument> lines = document(-1);
        return {margins.left() + margins.right() + static_cast<int>(std::ceil(lines->idealWidth())),
                margins.top() + margins.bottom() + static_cast<int>(std::ceil(lines->size().height()))};
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        // The margins come off before the layout and go back on the height: a width of 200 with 10
        // on each side wraps the text at 180, the width that contentsRect() gives when painting.
        const QMargins margins = contentsMargins();
        const std::unique_ptr<QTextDocument> lines = document(width - margins.left() - margins.right());
        return margins.top() + margins.bottom() + static_cast<int>(std::ceil(lines->size().height()));
    }

protected:
    // Replaces QLabel's painting entirely, so the frame has to be drawn here as well as the text.
    // Only what document() lays out appears: a pixmap set on this label would not show.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect room = contentsRect();
        const std::unique_ptr<QTextDocument> lines = document(room.width());
        painter.translate(room.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // The document draws its default text with the Text role, while a label's colour sits
        // under its foreground role; without this copy the label's own colour would be ignored.
        context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
        // The painter has already been moved to the content's corner, so the clip starts at 0,0.
        // Lines that go past the content area are cut off.
        context.clip = QRectF(0, 0, room.width(), room.height());
        painter.setClipRect(context.clip);
        lines->documentLayout()->draw(&painter, context);
    }

private:
    // The text laid out at that width (its ideal width when negative).
    std::unique_ptr<QTextDocument> document(int width) const
    {
        auto lines = std::make_unique<QTextDocument>();
        // A QTextDocument has a margin of its own by default, which would add to the label's
        // margins in each measurement.
        lines->setDocumentMargin(0);
        lines->setDefaultFont(font());
        QTextOption option(alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        lines->setDefaultTextOption(option);
        // Only an explicit RichText format is read as HTML; any other format, automatic detection
        // included, is shown literally.
        if (textFormat() == Qt::RichText)
            lines->setHtml(text());
        else
            lines->setPlainText(text());
        // A negative width leaves the text width unset, so only the text's own line breaks split
        // it. A width of 0 is raised to 1.
        if (width >= 0) lines->setTextWidth(std::max(1, width));
        return lines;
    }
};

}  // namespace

// The plain format matters for names and other outside text: a "<b>" in it is displayed as typed,
// not interpreted.
QLabel* shamirText(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = new AnywhereWrappedLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

QLabel* shamirRichText(const QString& html, const TextStyle& style, QWidget* parent)
{
    auto* label = new AnywhereWrappedLabel(parent);
    label->setFont(style.font);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setWordWrap(true);
    return label;
}

QLabel* shamirStruckText(const QString& text, QWidget* parent)
{
    // The strike-out goes on the label's font, which document() takes as its default font, so it
    // reaches the painted lines.
    QLabel* label = shamirText(text, QuorvelFont::bodyNormal(), parent);
    QFont font = label->font();
    font.setStrikeOut(true);
    label->setFont(font);
    label->setObjectName(QStringLiteral("shamirStruckLine"));
    label->setStyleSheet(QStringLiteral("color: rgba(88, 96, 129, 128);"));
    return label;
}

// The conversion to local time can change the day: 23:30 UTC is already the next date at UTC+2.
QString shamirLocalDate(const DateTime& date)
{
    return QString::fromStdString(getLocalizedYMDSlashDateString(date.toLocal(), localeName()));
}

QString shamirLocalTime(const DateTime& date)
{
    return QString::fromStdString(getLocalizedHmTimeString(date.toLocal(), localeName()));
}

QString shamirLocalDateTime(const std::optional<DateTime>& date)
{
    if (!date) return QStringLiteral("--");
    return QString::fromStdString(getLocalizedYMDHmDateTimeString(date->toLocal(), localeName()));
}

// Installs a new layout on the item, so the item must not have one yet. The column comes back
// empty for the caller to fill.
QVBoxLayout* shamirItemColumn(QWidget* item)
{
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 16, 0, 16);
    row->setSpacing(16);
    auto* avatar = new QLabel(item);
    // A 24-pixel glyph centred in a 40-pixel square, whose 20-pixel radius makes the background a
    // circle. The pixmap is rendered for the item's pixel ratio at this moment.
    avatar->setPixmap(materialIcon(MaterialGlyph::person, 24, palette::color(palette::kMutedSlate), item->devicePixelRatioF()));
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(palette::css(palette::kLightGrey)));
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    row->addLayout(column, 1);
    return column;
}

void addShamirDecisionButtons(QVBoxLayout* column, QWidget* parent, const QString& refuseText, const QString& refuseName,
                              std::function<void()> onRefuse, const QString& approveText, const QString& approveName,
                              std::function<void()> onApprove)
{
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* refuse = new OutlinedButton(std::move(onRefuse), refuseText, parent);
    refuse->setObjectName(refuseName);
    auto* approve = new FilledPurpleButton(std::move(onApprove), approveText, parent);
    approve->setObjectName(approveName);
    // Two long texts side by side wrap on a narrow window rather than widen the page.
    refuse->setWrapsText(true);
    approve->setWrapsText(true);
    // The same stretch on both shares the width equally, whichever text is longer.
    buttons->addWidget(refuse, 1);
    buttons->addWidget(approve, 1);
    column->addLayout(buttons);
}

// Both buttons are children of the dialog their callbacks capture, so neither outlives it. The
// confirm button is returned so that a caller can tie its enabled state to a condition.
QPushButton* addShamirDialogButtons(AlertDialog* dialog, const QString& cancelText, const QString& confirmText)
{
    auto* cancel = new FilledGreyButton([dialog] { dialog->done(QDialog::Rejected); }, cancelText, dialog);
    cancel->setObjectName(QStringLiteral("shamirDialogCancel"));
    auto* confirm = new FilledPurpleButton([dialog] { dialog->done(QDialog::Accepted); }, confirmText, dialog);
    confirm->setObjectName(QStringLiteral("shamirDialogConfirm"));
    dialog->content()->addSpacing(32);
    // The reminder and the explanations can outgrow the window: the buttons stay in sight under
    // them rather than scroll away.
    dialog->addActionWidget(cancel);
    dialog->addActionWidget(confirm);
    // Comes after both buttons have been added as actions.
    dialog->pinActions();
    return confirm;
}

void addShamirLevel(QVBoxLayout* column, QRgb colour, const QStringList& texts, const QString& textName, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("shamirLevelBar"));
    bar->setFixedHeight(5);
    // Makes the plain widget paint the background given by its style sheet.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(palette::css(colour)));
    column->addWidget(bar);
    column->addSpacing(4);
    // The lines all get the same object name, and an empty list leaves just the bar and its gap.
    for (int i = 0; i < texts.size(); ++i) {
        QLabel* line = shamirText(texts[i], i == 0 ? QuorvelFont::bodyMedium() : QuorvelFont::bodyNormal(), parent);
        line->setObjectName(textName);
        column->addWidget(line);
    }
}

// A null error and an exception without a message of its own both end in the generic text.
void showShamirStoryError(const TessalyException* error)
{
    const std::optional<QString> message = error ? exceptionMessage(*error) : std::nullopt;
    TessalyNotifications::error(message.value_or(genericErrorMessage()));
}

}  // namespace tessaly
