#include "ui/widgets/buttons/basic_buttons.h"

#include <algorithm>

#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/theme/style_sheet.h"

namespace tessaly {

ActionButton::ActionButton(const char* look, std::function<void()> action, const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setProperty(kButtonStyleProperty, QString::fromLatin1(look));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action) m_action();
    });
    setAction(std::move(action));
}

void ActionButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(static_cast<bool>(m_action));
}

void ActionButton::setWrapsText(bool wraps)
{
    m_wrapsText = wraps;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    // A layout may then give it less than its one line (down to its longest word).
    policy.setHorizontalPolicy(wraps ? QSizePolicy::Preferred : QSizePolicy::Minimum);
    // A fixed height would stay that of one line.
    policy.setVerticalPolicy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QSize ActionButton::chrome() const
{
    const QSize oneLine = QPushButton::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    return {oneLine.width() - metrics.horizontalAdvance(text()), oneLine.height() - metrics.height()};
}

QSize ActionButton::minimumSizeHint() const
{
    if (!m_wrapsText) return QPushButton::minimumSizeHint();
    int longestWord = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, fontMetrics().horizontalAdvance(word));
    return {chrome().width() + longestWord, QPushButton::minimumSizeHint().height()};
}

bool ActionButton::hasHeightForWidth() const
{
    return m_wrapsText || QPushButton::hasHeightForWidth();
}

int ActionButton::heightForWidth(int width) const
{
    if (!m_wrapsText) return QPushButton::heightForWidth(width);
    const QSize around = chrome();
    const int room = width - around.width();
    if (fontMetrics().horizontalAdvance(text()) <= room) return QPushButton::sizeHint().height();
    const QRect lines = fontMetrics().boundingRect(QRect(0, 0, std::max(1, room), QWIDGETSIZE_MAX),
                                                   Qt::AlignCenter | Qt::TextWordWrap, text());
    return std::max(QPushButton::sizeHint().height(), around.height() + lines.height());
}

void ActionButton::paintEvent(QPaintEvent* event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (!m_wrapsText || fontMetrics().horizontalAdvance(option.text) <= room.width()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    const QString label = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    style()->drawItemText(&painter, room, Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(), label, QPalette::ButtonText);
}

OutlinedTightColoredButton::OutlinedTightColoredButton(std::function<void()> action, const QString& text,
                                                       QWidget* parent)
    : ActionButton("outlinedTight", std::move(action), text, parent)
{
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
