#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QToolButton;

namespace tessaly {

// One entry of the speed-dial "add" menu: the icon on a lavender round button and the label in
// a bubble (two lines at most, then an ellipsis; at most 70 % of the window's width). Tapping
// either runs the action.
class TessalySpeedDialChild : public QWidget {
    Q_OBJECT
public:
    TessalySpeedDialChild(const QIcon& icon, const QString& label, std::function<void()> onTap, int windowWidth,
                          QWidget* parent = nullptr);

    QLabel* bubble() const { return m_bubble; }
    QToolButton* iconButton() const { return m_button; }

    static constexpr int kMaxLines = 2;

private:
    QLabel* m_bubble;
    QToolButton* m_button;
};

}  // namespace tessaly
