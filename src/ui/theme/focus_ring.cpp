#include "ui/theme/focus_ring.h"

#include <algorithm>

#include <QPainter>
#include <QPen>

#include "ui/theme/palette.h"

namespace tessaly {

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius)
{
    constexpr qreal kWidth = 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette::color(palette::kPrimaryPurple), kWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path: half a width in keeps the whole ring inside.
    const qreal in = kWidth / 2;
    painter.drawRoundedRect(rect.adjusted(in, in, -in, -in), std::max<qreal>(0, radius - in), std::max<qreal>(0, radius - in));
    painter.restore();
}

}  // namespace tessaly
