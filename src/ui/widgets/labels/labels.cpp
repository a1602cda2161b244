/*
 * Turns plain text into labels that wrap it, clamp it to a number of lines or cut it with an
 * ellipsis. Wrapping and clamped labels, and elided ones allowed several lines, break their text
 * through wrapAndElide. Their heights come from counting the line breaks in the same kind of
 * string they paint, so measure and drawing agree. WrappingLabel keeps its last layout, while the
 * others compute theirs at each call. A font shrinker can watch a label's resizes; a changed text
 * needs refitFontToText as well.
 */
#include "ui/widgets/labels/labels.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace tessaly {

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.font);
    return label;
}

QString tidyBlanks(const QString& text)
{
    QString tidy;
    tidy.reserve(text.size());
    for (const QChar c : text) {
        // Only the plain space counts, and one at the end stays: two spaces, "a", two spaces, "b",
        // two spaces gives "a b" and one space.
        if (c == u' ' && (tidy.isEmpty() || tidy.back() == u' ')) continue;
        tidy.append(c);
    }
    return tidy;
}

// `maxLines` must be at least 1, since the last line is recognised by `maxLines - 1` lines already
// stored. INT_MAX in effect means no limit.
QString wrapAndElide(const QString& text, const QFont& font, int width, int maxLines, bool* cut, QPaintDevice* device)
{
    // The layout breaks a line at a line separator only; a line feed would stay inside a line.
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font, device);
    const QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    bool wasCut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line: the rest of its paragraph, with an ellipsis when anything is left out.
            QString rest = laidOut.mid(line.textStart());
            const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
            // A break that ends the text leaves nothing out. For "ab", a break and "cd", the break
            // is at 2 and 3 < 5, so later lines exist.
            const bool laterLines = lineBreak >= 0 && lineBreak + 1 < rest.size();
            if (lineBreak >= 0) rest.truncate(lineBreak);
            // The added ellipsis marks left-out lines even when this one fits: "ab" becomes "ab…".
            // If it is too wide, elidedText shortens it.
            const QString elided = metrics.elidedText(laterLines ? rest + QChar(0x2026) : rest, Qt::ElideRight, width);
            wasCut = laterLines || elided != rest;
            lines << elided;
            break;
        }
        // Trimming drops the blank a line was wrapped at and the separator that ended it, which
        // would otherwise add a second break when the lines are joined.
        lines << laidOut.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (cut) *cut = wasCut;
    return lines.join(u'\n');
}

// Holds one result, so a call with another width replaces it, and with it the text behind the
// reference returned before.
const QString& WrappedLines::at(const QString& text, const QFont& font, int width, QPaintDevice* device) const
{
    const int dpi = device ? device->logicalDpiX() : 0;
    if (width != m_width || dpi != m_dpi || text != m_text || font != m_font) {
        m_lines = wrapAndElide(text, font, width, INT_MAX, nullptr, device);
        m_text = text;
        m_font = font;
        m_width = width;
        m_dpi = dpi;
    }
    return m_lines;
}

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    // It wraps; its own measures and drawing break inside a word too.
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// `width` includes the margins: 200 with 8 on each side leaves 184 for the text. The room is kept
// at 1 or more for a label narrower than its margins.
QString WrappingLabel::shownText(int width) const
{
    const QMargins margins = contentsMargins();
    const int room = (width < 0 ? this->width() : width) - margins.left() - margins.right();
    return m_lines.at(text(), font(), std::max(1, room), const_cast<WrappingLabel*>(this));
}

QSize WrappingLabel::minimumSizeHint() const
{
    // A few letters a line at the least.
    const QMargins margins = contentsMargins();
    // A text narrower than six capital Ms needs only its own width; a longer one can be squeezed
    // down to theirs and wraps.
    const int least = std::min(fontMetrics().horizontalAdvance(text()), fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
    return {least + margins.left() + margins.right(), fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize WrappingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int widest = 0;
    // Each line of the text is measured by itself. Rounding up and adding 1 keeps it from wrapping
    // at its own hint: 80.3 gives 82.
    for (const QString& line : text().split(u'\n')) widest = std::max(widest, static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(line))) + 1);
    const int width = widest + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

// Three lines at a spacing of 18 with margins of 4 above and below give 3 * 18 + 8 = 62. Painting
// at that width then reuses the kept lines.
int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int lines = static_cast<int>(shownText(width).count(u'\n')) + 1;
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

void WrappingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // The text already holds its line breaks and no wrap flag is passed, so the painter does not
    // break it a second time.
    painter.drawText(contentsRect(), static_cast<int>(alignment()), shownText());
}

ClampedTextLabel::ClampedTextLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(maxLines)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text);
}

// The line count may change with the text, so the layout must ask for the height again; update()
// repaints even when the size stays.
void ClampedTextLabel::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ClampedTextLabel::setMaxLines(int maxLines)
{
    m_maxLines = maxLines;
    updateGeometry();
    update();
}

QString ClampedTextLabel::shownText(int width) const
{
    return wrapAndElide(m_text, font(), width < 0 ? this->width() : width, m_maxLines, nullptr,
                        const_cast<ClampedTextLabel*>(this));
}

// Runs the same wrapping as shownText and keeps only the flag, so both answers agree for a given
// width.
bool ClampedTextLabel::isCut(int width) const
{
    bool cut = false;
    wrapAndElide(m_text, font(), width < 0 ? this->width() : width, m_maxLines, &cut,
                 const_cast<ClampedTextLabel*>(this));
    return cut;
}

int ClampedTextLabel::heightForWidth(int width) const
{
    const int lines = static_cast<int>(shownText(width).count(u'\n')) + 1;
    return lines * fontMetrics().lineSpacing();
}

QSize ClampedTextLabel::sizeHint() const
{
    // A widget that has a width hints at that width and the height its lines need there; otherwise
    // the width of the unwrapped text is used.
    const int width = this->width() > 0 ? this->width() : fontMetrics().horizontalAdvance(m_text);
    return {width, heightForWidth(width)};
}

void ClampedTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font(), this);
    // drawText takes the baseline, hence the ascent for the first line. With an ascent of 14 and a
    // spacing of 18 the lines stand at 14, 32 and 50.
    int y = metrics.ascent();
    for (const QString& line : shownText().split(u'\n')) {
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Ignored lets the layout set the width without regard to the hint, so a long text does not
    // push its neighbours aside.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

// QLabel keeps the whole text too; the cut is made only when painting, so text() does not tell
// what is seen.
void ElidedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    setText(text);
    setToolTip(text);
    update();
}

void ElidedLabel::setMaxLines(int maxLines)
{
    m_maxLines = std::max(1, maxLines);
    QSizePolicy policy = sizePolicy();
    // Only a label of several lines has a height that depends on its width. Values below 1 count
    // as 1.
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QString ElidedLabel::linesAt(int width) const
{
    if (m_maxLines == 1) return fontMetrics().elidedText(m_fullText, Qt::ElideRight, width);
    return wrapAndElide(m_fullText, font(), width, m_maxLines, nullptr, const_cast<ElidedLabel*>(this));
}

QString ElidedLabel::shownText() const
{
    return linesAt(contentsRect().width());
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int lines = static_cast<int>(linesAt(width - margins.left() - margins.right()).count(u'\n')) + 1;
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up: a width rounded down cuts the last letter of a text that just fits.
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText))) + 1;
    const QMargins margins = contentsMargins();
    // The hint is one line high; further lines get their room through heightForWidth.
    return {width + margins.left() + margins.right(), fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

namespace {

// Belongs to the label and is deleted with it. The font the label has at construction is the
// largest it gets, so that font must be set beforehand.
class FontShrinker : public QObject {
public:
    FontShrinker(QLabel* label, qreal smallest)
        : QObject(label), m_label(label), m_font(label->font()), m_smallest(smallest)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) fit();
        return QObject::eventFilter(watched, event);
    }

public:
    void fit()
    {
        // Each fit starts again from the kept font, which is how the text grows back on a wider
        // label.
        QFont font = m_font;
        // A font set in points has no pixel size and is converted: 15 points give 20 pixels.
        qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        const auto* elided = qobject_cast<ElidedLabel*>(m_label);
        const QString text = elided ? elided->fullText() : m_label->text();
        const int room = m_label->contentsRect().width();
        while (size > m_smallest && QFontMetricsF(font).horizontalAdvance(text) > room) {
            // Goes down a pixel at a time and stops at the limit: from 18.5 with a limit of 16,
            // the sizes tried are 17.5, 16.5 and 16, each truncated to whole pixels.
            size = std::max(m_smallest, size - 1.0);
            font.setPixelSize(static_cast<int>(size));
        }
        if (font != m_label->font()) m_label->setFont(font);
    }

private:
    QLabel* m_label;
    QFont m_font;
    qreal m_smallest;
};

}  // namespace

void shrinkFontToFit(QLabel* label, qreal smallestPixelSize)
{
    // Nothing is fitted here: the font first changes at the next resize or refitFontToText.
    label->installEventFilter(new FontShrinker(label, smallestPixelSize));
}

void refitFontToText(QLabel* label)
{
    // FontShrinker has no Q_OBJECT, so qobject_cast cannot find it. A label without one is left as
    // it is.
    for (QObject* child : label->children())
        if (auto* shrinker = dynamic_cast<FontShrinker*>(child)) shrinker->fit();
}

}  // namespace tessaly
