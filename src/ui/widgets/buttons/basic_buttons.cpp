/*
 * Push buttons and a check box that draw their text with tidied blanks; the buttons can also run
 * over several lines. The wrap mode steers both the sizes given to a layout and the painting. Both
 * sides share the same measure of the room around the text and the same line breaks, so the height
 * asked for fits the lines drawn. The action buttons add a stored callback and a style sheet look
 * chosen by a property.
 */
#include "ui/widgets/buttons/basic_buttons.h"

#include <algorithm>
#include <climits>

#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/theme/style_sheet.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

// A layout asks heightForWidth() only of a widget whose size policy carries that flag, so the
// policy has to change with the mode. The repaint is needed even where the size stays the same.
void WrappingPushButton::setWrap(Wrap wrap)
{
    m_wrap = wrap;
    const bool wraps = wrap != Wrap::never;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    // A layout may then give it less than its one line (down to its least width).
    policy.setHorizontalPolicy(wraps ? QSizePolicy::Preferred : QSizePolicy::Minimum);
    // A fixed height would stay that of one line.
    policy.setVerticalPolicy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

// Takes the text off the base class's one-line hint, so padding and icon stay counted. A hint of
// 120 by 36 with a text 80 wide and a font 16 high gives 40 by 20.
QSize WrappingPushButton::chrome() const
{
    const QSize oneLine = QPushButton::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    return {oneLine.width() - metrics.horizontalAdvance(text()), oneLine.height() - metrics.height()};
}

QString WrappingPushButton::linesWithin(int width) const
{
    // Blanks are tidied as in initStyleOption(), so the breaks suit the drawn text. The lower
    // bound of 1 covers a button narrower than its chrome.
    return m_lines.at(tidyBlanks(text()), font(), std::max(1, width), const_cast<WrappingPushButton*>(this));
}

QSize WrappingPushButton::minimumSizeHint() const
{
    if (m_wrap == Wrap::never) return QPushButton::minimumSizeHint();
    const QFontMetrics metrics = fontMetrics();
    int least = 0;
    if (m_wrap == Wrap::words) {
        for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            least = std::max(least, metrics.horizontalAdvance(word));
    } else {
        // A few letters a line at the least.
        least = std::min(metrics.horizontalAdvance(text()), metrics.horizontalAdvance(QStringLiteral("MMMMMM")));
    }
    return {chrome().width() + least, QPushButton::minimumSizeHint().height()};
}

bool WrappingPushButton::hasHeightForWidth() const
{
    return m_wrap != Wrap::never || QPushButton::hasHeightForWidth();
}

int WrappingPushButton::heightForWidth(int width) const
{
    if (m_wrap == Wrap::never) return QPushButton::heightForWidth(width);
    const QSize around = chrome();
    const int room = width - around.width();
    if (fontMetrics().horizontalAdvance(text()) <= room) return QPushButton::sizeHint().height();
    // One line more than there are breaks: with a chrome 20 high and a line spacing of 18, two
    // breaks give 20 + 3 * 18 = 74.
    const int lines = static_cast<int>(linesWithin(room).count(u'\n')) + 1;
    return std::max(QPushButton::sizeHint().height(), around.height() + lines * fontMetrics().lineSpacing());
}

void WrappingPushButton::initStyleOption(QStyleOptionButton* option) const
{
    QPushButton::initStyleOption(option);
    option->text = tidyBlanks(option->text);
}

void TidyCheckBox::initStyleOption(QStyleOptionButton* option) const
{
    QCheckBox::initStyleOption(option);
    option->text = tidyBlanks(option->text);
}

void WrappingPushButton::paintEvent(QPaintEvent* event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int iconWidth = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
    if (m_wrap == Wrap::never || fontMetrics().horizontalAdvance(option.text) + iconWidth <= room.width()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    // Kept before the option is emptied: the style then draws the button without content, and icon
    // and lines are painted over it.
    const QIcon icon = option.icon;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    // The icon and the lines, side by side, centred together.
    const QString lines = linesWithin(width() - chrome().width());
    const QSize textSize = fontMetrics().size(0, lines);
    QRect block(0, 0, iconWidth + textSize.width(), std::max(icon.isNull() ? 0 : option.iconSize.height(), textSize.height()));
    block.moveCenter(room.center());
    if (!icon.isNull()) {
        const QRect iconRect(block.left(), block.center().y() - option.iconSize.height() / 2, option.iconSize.width(),
                             option.iconSize.height());
        icon.paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    // The text starts after the icon and its gap of 4: an icon 20 wide moves it 24 to the right.
    style()->drawItemText(&painter, block.adjusted(iconWidth, 0, 0, 0), Qt::AlignCenter, option.palette, isEnabled(), lines,
                          QPalette::ButtonText);
}

ActionButton::ActionButton(const char* look, std::function<void()> action, const QString& text, QWidget* parent)
    : WrappingPushButton(text, parent)
{
    setProperty(kButtonStyleProperty, QString::fromLatin1(look));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    // The member is read at the press, so setAction() can swap the action without a new
    // connection.
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action) m_action();
    });
    setAction(std::move(action));
}

void ActionButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // An empty function converts to false, so clearing the action disables the button.
    setEnabled(static_cast<bool>(m_action));
}

OutlinedTightColoredButton::OutlinedTightColoredButton(std::function<void()> action, const QString& text,
                                                       QWidget* parent)
    : ActionButton("outlinedTight", std::move(action), text, parent)
{
    // Holds the height at 40 whatever heightForWidth() answers; the width may still grow.
    setFixedHeight(40);
    setMinimumWidth(128);
}

OutlinedTightSmallColoredButton::OutlinedTightSmallColoredButton(std::function<void()> action, const QString& text,
                                                                 QWidget* parent)
    : ActionButton("outlinedTightSmall", std::move(action), text, parent)
{
    setFixedHeight(24);
}

}  // namespace tessaly
