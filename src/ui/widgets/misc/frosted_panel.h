#pragma once

#include <QImage>
#include <QWidget>

namespace tessaly {

// `image` blurred as a Gaussian blur of deviation `sigma` would (three box passes each way);
// the edges repeat outwards. The result has the image's size and format ARGB32 premultiplied.
QImage blurredImage(const QImage& image, qreal sigma);

// A panel of frosted glass over a picture: what lies behind it, blurred, under a tint, with
// rounded corners. Its children are drawn over the glass.
class FrostedPanel : public QWidget {
    Q_OBJECT
public:
    FrostedPanel(qreal sigma, QColor tint, int cornerRadius, QWidget* parent = nullptr);

    // The picture behind the panel, and where the panel lies on it in the picture's pixels.
    // The part of the panel off the picture is white.
    void setBackdrop(const QImage& picture, const QRect& panelOnPicture);
    // The glass as drawn, without the children.
    const QImage& glass() const { return m_glass; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_sigma;
    QColor m_tint;
    int m_cornerRadius;
    QImage m_glass;
};

}  // namespace tessaly
