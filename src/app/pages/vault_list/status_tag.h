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
// and right, and 4 above and below unless compact; it wraps where its line does not fit.
class StatusTag : public QLabel {
    Q_OBJECT
public:
    StatusTag(const QString& text, StatusTagType type, bool compact, QWidget* parent = nullptr);

    StatusTagType type() const { return m_type; }

    // As wide as its text on one line (a label's own hint folds a few words onto two lines).
    QSize sizeHint() const override;

private:
    StatusTagType m_type;
};

}  // namespace tessaly
