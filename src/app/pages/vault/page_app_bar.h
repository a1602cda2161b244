#pragma once

#include <functional>

#include <QIcon>
#include <QList>
#include <QWidget>

class QToolButton;

namespace tessaly {

// A 24 px icon button of a page: its label is its tooltip and its accessible name.
QToolButton* pageIconButton(const char* objectName, const QString& label, const QIcon& icon,
                            std::function<void()> onPressed, QWidget* parent = nullptr);

// A page's title bar: the back arrow (when there is a back action), the title as plain text, then
// the trailing buttons.
class PageAppBar : public QWidget {
    Q_OBJECT
public:
    PageAppBar(const QString& title, std::function<void()> onBack, const QList<QWidget*>& trailing = {},
               QWidget* parent = nullptr);
};

}  // namespace tessaly
