#pragma once

#include <functional>

#include <QWidget>

namespace tessaly {

// Its child with a hand pointer; a click (or Enter/Space when focused) runs the tap action. When
// opaque, clicks on empty parts of the area count too; otherwise only clicks on the child do.
class ClickableArea : public QWidget {
    Q_OBJECT
public:
    ClickableArea(std::function<void()> onTap, QWidget* child, const QString& tooltip = {}, bool opaque = false,
                  QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hits(const QPoint& position) const;

    std::function<void()> m_onTap;
    QWidget* m_child;
    bool m_opaque;
    bool m_pressed = false;
};

}  // namespace tessaly
