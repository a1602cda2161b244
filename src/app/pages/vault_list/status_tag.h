#pragma once

#include <QLabel>
#include <QRgb>

namespace tessaly {

// The colour kinds of a tag, in this order.
enum class StatusTagType { blue, red, green, orange, teal, purple };

struct StatusTagColors {
    QRgb text;
    QRgb background;
};
StatusTagColors statusTagColors(StatusTagType type);

// A small coloured label: the text in capitals on the kind's background, 8 pixels of space left
// and right, and 4 above and below unless compact.
class StatusTag : public QLabel {
    Q_OBJECT
public:
    StatusTag(const QString& text, StatusTagType type, bool compact, QWidget* parent = nullptr);

    StatusTagType type() const { return m_type; }

private:
    StatusTagType m_type;
};

}  // namespace tessaly
