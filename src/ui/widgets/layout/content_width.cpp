#include "ui/widgets/layout/content_width.h"

#include <QScrollArea>

namespace tessaly {

void capContentWidth(QScrollArea* scroll, int margins)
{
    if (QWidget* content = scroll->widget()) content->setMaximumWidth(kMaxContentWidth + margins);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace tessaly
