#include "ui/widgets/buttons/basic_buttons.h"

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
