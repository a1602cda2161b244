#pragma once

#include <QImage>
#include <QWidget>

namespace tessaly {

// The QR code of a text, one pixel per module with a quiet zone of four, black on white; a null
// image when the text cannot be encoded (too long).
QImage qrCodeImage(const QString& text);

// Draws the QR code of a text in a square, sharp at any scale.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    QrCodeView(const QString& text, int size, QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

}  // namespace tessaly
