#pragma once

#include <QLabel>

#include "ui/theme/text_styles.h"

namespace tessaly {

// A label for user or vault data: always plain text, so "<b>x</b>" shows its tags.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

// `text` as a widget draws it: without the blanks it begins with, and one blank where it holds
// several in a row. Some texts are given so, and kept so for whoever reads them; drawn, those
// blanks would only show as a gap.
QString tidyBlanks(const QString& text);

// `text` wrapped at `width` on at most `maxLines` lines joined by line breaks, the last line cut
// with an ellipsis when text remains; `cut` tells whether it was. Measured on `device` (the widget
// that draws the text) when given.
QString wrapAndElide(const QString& text, const QFont& font, int width, int maxLines, bool* cut = nullptr,
                     QPaintDevice* device = nullptr);

// A widget's text wrapped by wrapAndElide, on as many lines as it takes, kept while the text, font,
// width and screen resolution stay: a layout asks for the height at one width several times, and
// the paint again.
class WrappedLines {
public:
    const QString& at(const QString& text, const QFont& font, int width, QPaintDevice* device) const;

private:
    mutable QString m_text;
    mutable QFont m_font;
    mutable int m_width = -1;
    mutable int m_dpi = 0;
    mutable QString m_lines;
};

// Plain text wrapped on at most `maxLines` lines at the widget's width, the last one cut with an
// ellipsis; measured and drawn with the same font, so nothing is clipped.
class ClampedTextLabel : public QWidget {
    Q_OBJECT
public:
    ClampedTextLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setMaxLines(int maxLines);
    // The lines as drawn at `width` (the current width when none is given).
    QString shownText(int width = -1) const;
    bool isCut(int width = -1) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_maxLines;
};

// Plain text wrapped at the label's width: between words, and inside a word too long for a line
// (a hidden value, an address), so that nothing is cut and the label never widens its window.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at `width` (the current width when none is given), its lines joined by line breaks.
    QString shownText(int width = -1) const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WrappedLines m_lines;
};

// Set (to true) on a label whose text its screen's rules cut with an ellipsis when it is too long
// (an address on a tile of fixed height, a link on one line): the checks of narrow windows let that
// one be cut, and no other.
inline constexpr const char* kCutByRuleProperty = "cutByRule";

// Plain text on one line (or wrapped on up to `maxLines`) cut with an ellipsis at the available
// width; the whole text is its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    QString fullText() const { return m_fullText; }
    void setFullText(const QString& text);
    // Lets the text wrap onto further lines before it is cut; the label grows with them.
    void setMaxLines(int maxLines);
    // The text as drawn at the current width, its lines joined by line breaks.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString linesAt(int width) const;

    QString m_fullText;
    int m_maxLines = 1;
};

// 12 points at the screen's 96 logical dots per inch.
inline constexpr qreal kSmallestShrunkFont = 12.0 * 96.0 / 72.0;

// Makes the label's font smaller, down to `smallestPixelSize`, while its text (an elided label's
// whole text) does not fit on one line at the label's width, and back as it widens.
void shrinkFontToFit(QLabel* label, qreal smallestPixelSize = kSmallestShrunkFont);
// After a new text: fits the font of a label given to shrinkFontToFit to that text at its current width.
void refitFontToText(QLabel* label);

}  // namespace tessaly
