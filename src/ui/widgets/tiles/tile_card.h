#pragma once

#include <functional>

#include <QFrame>
#include <QList>

class QLabel;

namespace tessaly {

class ClickableArea;
class ElidedLabel;

// A subtitle of wrapping plain text (inside a word too, when one is too long for a line).
QLabel* TileCardTextSubtitle(const QString& text, QWidget* parent = nullptr);
// A subtitle of one line, cut with an ellipsis.
ElidedLabel* TileCardUrlSubtitle(const QString& url, QWidget* parent = nullptr);

// A white bordered card: a clickable text area (title in muted slate, optional subtitle) that
// fills the width, then the trailing widgets (menu and copy buttons) outside it.
class TileCard : public QFrame {
    Q_OBJECT
public:
    TileCard(const QString& title, QWidget* subtitle, std::function<void()> onTap, const QList<QWidget*>& trailing,
             QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    ClickableArea* textArea() const { return m_area; }

private:
    QLabel* m_title;
    ClickableArea* m_area;
};

}  // namespace tessaly
