/*
 * Adjusts the caller's scroll area in place; nothing is created and its owner stays the same.
 */
#include "ui/widgets/layout/scroll_area.h"

#include <QScrollArea>

namespace tessaly {

QScrollArea* plainScrollArea(QScrollArea* scroll)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

}  // namespace tessaly
