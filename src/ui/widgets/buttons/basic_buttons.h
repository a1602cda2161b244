#pragma once

#include <functional>

#include <QCheckBox>
#include <QPushButton>

#include "ui/widgets/labels/labels.h"

namespace tessaly {

// A push button whose long text can go on as many lines as its width needs, rather than being
// cut; its icon stays before the lines. Its text is drawn with tidy blanks (tidyBlanks).
class WrappingPushButton : public QPushButton {
    Q_OBJECT
public:
    enum class Wrap {
        // One line, the toolkit's own button.
        never,
        // Between words: the button gets as narrow as its longest word.
        words,
        // Between words, and inside a word that is too long (an address, a link).
        anywhere,
    };

    using QPushButton::QPushButton;

    void setWrap(Wrap wrap);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Drawn with tidy blanks (tidyBlanks).
    void initStyleOption(QStyleOptionButton* option) const override;

private:
    // The button's width and height around its text, on one line.
    QSize chrome() const;
    // The text's lines within `width`, joined by line breaks.
    QString linesWithin(int width) const;

    Wrap m_wrap = Wrap::never;
    WrappedLines m_lines;
};

// A check box whose text is drawn with tidy blanks (tidyBlanks).
class TidyCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void initStyleOption(QStyleOptionButton* option) const override;
};

// A push button drawn by one of the style sheet's looks, running its action when pressed;
// without an action it is disabled.
class ActionButton : public WrappingPushButton {
    Q_OBJECT
public:
    ActionButton(const char* look, std::function<void()> action, const QString& text, QWidget* parent = nullptr);

    void setAction(std::function<void()> action);

    // A long text goes on as many lines as the button's width needs, rather than being cut: the
    // button then gets as narrow as its longest word.
    void setWrapsText(bool wraps) { setWrap(wraps ? Wrap::words : Wrap::never); }

private:
    std::function<void()> m_action;
};

// Filled purple, white semi-bold text; half-transparent purple when disabled.
class FilledPurpleButton : public ActionButton {
    Q_OBJECT
public:
    FilledPurpleButton(std::function<void()> action, const QString& text, QWidget* parent = nullptr)
        : ActionButton("filledPurple", std::move(action), text, parent)
    {
    }
};

// Filled light grey with a faint border, near-black semi-bold text.
class FilledGreyButton : public ActionButton {
    Q_OBJECT
public:
    FilledGreyButton(std::function<void()> action, const QString& text, QWidget* parent = nullptr)
        : ActionButton("filledGrey", std::move(action), text, parent)
    {
    }
};

// Outlined in purple, 40 high, at least 128 wide.
class OutlinedTightColoredButton : public ActionButton {
    Q_OBJECT
public:
    OutlinedTightColoredButton(std::function<void()> action, const QString& text, QWidget* parent = nullptr);
};

// Outlined in purple, 24 high.
class OutlinedTightSmallColoredButton : public ActionButton {
    Q_OBJECT
public:
    OutlinedTightSmallColoredButton(std::function<void()> action, const QString& text, QWidget* parent = nullptr);
};

// The theme's elevated button (purple, white text) and its text and outlined buttons.
class ElevatedButton : public ActionButton {
    Q_OBJECT
public:
    ElevatedButton(std::function<void()> action, const QString& text, QWidget* parent = nullptr)
        : ActionButton("elevated", std::move(action), text, parent)
    {
    }
};

class TextButton : public ActionButton {
    Q_OBJECT
public:
    TextButton(std::function<void()> action, const QString& text, QWidget* parent = nullptr)
        : ActionButton("text", std::move(action), text, parent)
    {
    }
};

class OutlinedButton : public ActionButton {
    Q_OBJECT
public:
    OutlinedButton(std::function<void()> action, const QString& text, QWidget* parent = nullptr)
        : ActionButton("outlined", std::move(action), text, parent)
    {
    }
};

}  // namespace tessaly
