/*
 * Limits content to a shared maximum width, through a scroll area's widget or through side insets.
 */
#include "ui/widgets/layout/content_width.h"

#include <algorithm>

#include <QScrollArea>

namespace tessaly {

void capContentWidth(QScrollArea* scroll, int margins)
{
    // The content must already be set, or no cap is applied.
    if (QWidget* content = scroll->widget()) content->setMaximumWidth(kMaxContentWidth + margins);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

int cappedContentInset(int width, int margins)
{
    // A width of 1000 with margins of 40 gives 120; 600 gives 0.
    return std::max(0, (width - kMaxContentWidth - margins) / 2);
}

}  // namespace tessaly
