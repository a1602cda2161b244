/*
 * Encodes a text with libqrencode into a small image, once per view, and leaves the scaling to the
 * painting.
 */
#include "ui/widgets/dialogs/qr_code.h"

#include <QPainter>

#include <qrencode.h>

namespace tessaly {

QImage qrCodeImage(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the text.
    QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code) return {};
    constexpr int kQuiet = 4;
    // A symbol of 21 modules gives an image of 21 + 8 = 29 pixels a side.
    const int side = code->width + 2 * kQuiet;
    QImage image(side, side, QImage::Format_Mono);
    image.fill(1);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of a module's byte tells whether it is dark.
            if (code->data[y * code->width + x] & 1) image.setPixel(x + kQuiet, y + kQuiet, 0);
        }
    }
    QRcode_free(code);
    return image;
}

QrCodeView::QrCodeView(const QString& text, int size, QWidget* parent) : QWidget(parent), m_image(qrCodeImage(text))
{
    setFixedSize(size, size);
    setObjectName(QStringLiteral("qrCode"));
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_image.isNull()) return;
    // Smoothing would blur the edges between modules.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), m_image);
}

}  // namespace tessaly
