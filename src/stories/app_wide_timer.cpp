/*
 * Creates a heap timer without a parent, so no QObject tree deletes it.
 */
#include "stories/app_wide_timer.h"

#include <QTimer>

namespace tessaly {

QTimer& makeAppWideOneShotTimer()
{
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    return *timer;
}

}  // namespace tessaly
