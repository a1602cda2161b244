/*
 * Blurs the part of a picture that lies behind a panel and paints it as tinted glass with rounded
 * corners. The costly work happens in setBackdrop, which copies the panel's surroundings, blurs
 * them, crops the panel's own rectangle out and lays the tint over it. paintEvent only draws that
 * stored image into the widget's current rectangle, scaling it if the sizes differ, so a new
 * picture or position needs another setBackdrop call.
 */
#include "ui/widgets/misc/frosted_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>
#include <QPainterPath>

namespace tessaly {

namespace {

// One box pass of `radius` along a line of `count` pixels `stride` apart, edges repeated.
void boxPass(QRgb* line, int count, int stride, int radius, std::vector<QRgb>& scratch)
{
    // The line is overwritten in place, so the averages must read from this untouched copy.
    scratch.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) scratch[static_cast<std::size_t>(i)] = line[i * stride];
    const auto at = [&](int i) { return scratch[static_cast<std::size_t>(std::clamp(i, 0, count - 1))]; };
    // Running sums of alpha, red, green and blue. With radius 2 the first window is pixels -2 to
    // 2, where -2 and -1 read pixel 0.
    int sum[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = at(i);
        sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
    }
    const int width = 2 * radius + 1;
    for (int i = 0; i < count; ++i) {
        line[i * stride] = qRgba(sum[1] / width, sum[2] / width, sum[3] / width, sum[0] / width);
        // Sliding the window by one pixel adds one and drops one, so the cost per pixel does not
        // grow with the radius.
        const QRgb in = at(i + radius + 1);
        const QRgb out = at(i - radius);
        sum[0] += qAlpha(in) - qAlpha(out), sum[1] += qRed(in) - qRed(out);
        sum[2] += qGreen(in) - qGreen(out), sum[3] += qBlue(in) - qBlue(out);
    }
}

}  // namespace

QImage blurredImage(const QImage& image, qreal sigma)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || sigma <= 0) return result;
    // Three boxes of this width have the Gaussian's variance: n (w² - 1) / 12 = σ².
    const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    // For sigma 10 the radius is lround(9.51) = 10, a window of 21 pixels.
    const int width = result.width();
    const int height = result.height();
    std::vector<QRgb> scratch;
    // bits() detaches the pixel data, so the caller's image stays as it was even if the conversion
    // shared it.
    auto* pixels = reinterpret_cast<QRgb*>(result.bits());
    const int stride = static_cast<int>(result.bytesPerLine() / 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) boxPass(pixels + y * stride, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x) boxPass(pixels + x, height, stride, radius, scratch);
    }
    return result;
}

FrostedPanel::FrostedPanel(qreal sigma, QColor tint, int cornerRadius, QWidget* parent)
    : QWidget(parent), m_sigma(sigma), m_tint(std::move(tint)), m_cornerRadius(cornerRadius)
{
}

void FrostedPanel::setBackdrop(const QImage& picture, const QRect& panelOnPicture)
{
    // Three deviations around the panel: what the blur at its edges draws from.
    const int margin = static_cast<int>(std::ceil(3 * m_sigma));
    const QRect area = panelOnPicture.adjusted(-margin, -margin, margin, margin);
    QImage behind(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the picture may not cover the whole area.
    behind.fill(Qt::white);
    {
        QPainter painter(&behind);
        const QRect shown = area.intersected(picture.rect());
        // If the area starts at x = -30, the picture's column 0 lands at x = 30.
        painter.drawImage(shown.topLeft() - area.topLeft(), picture, shown);
    }
    const QImage blurred = blurredImage(behind, m_sigma);
    m_glass = blurred.copy(QRect(QPoint(margin, margin), panelOnPicture.size()));
    {
        QPainter painter(&m_glass);
        painter.fillRect(m_glass.rect(), m_tint);
    }
    update();
}

void FrostedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.setClipPath(shape);
    // Until a backdrop is set, the panel is the plain tint.
    if (m_glass.isNull()) {
        painter.fillRect(rect(), m_tint);
    } else {
        painter.drawImage(rect(), m_glass);
    }
}

}  // namespace tessaly
