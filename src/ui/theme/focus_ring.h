#pragma once

#include <QRectF>

class QPainter;

namespace tessaly {

// The keyboard's focus on a widget that paints itself: the ring the style sheet gives the
// buttons and fields, 2 pixels of the primary colour inside `rect`, with its corners' radius.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);

}  // namespace tessaly
