#pragma once

#include <functional>

#include <QList>
#include <QWidget>

namespace tessaly {

// A page's title bar: the back arrow (when there is a back action), the title as plain text, then
// the trailing buttons.
class PageAppBar : public QWidget {
    Q_OBJECT
public:
    PageAppBar(const QString& title, std::function<void()> onBack, const QList<QWidget*>& trailing = {},
               QWidget* parent = nullptr);
};

}  // namespace tessaly
