#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;

namespace tessaly {

// A flat card in one colour with an icon and a text that wraps and is never cut.
class AdviceTile : public QFrame {
    Q_OBJECT
public:
    AdviceTile(QColor background, const QPixmap& icon, const QString& text, QColor textColor, int spacing,
               QWidget* parent = nullptr);
    // The one look every use takes: orange, white warning icon, white text, spacing 8.
    static AdviceTile* warning(const QString& text, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* m_text;
};

}  // namespace tessaly
