#pragma once

class QScrollArea;

namespace tessaly {

// Makes `scroll` the plain scrolling frame of a page, a list or a dialog, and returns it: no frame
// drawn, its content as wide as its viewport, and no stop of the keyboard: Tab goes to what it
// holds, which it scrolls into view.
QScrollArea* plainScrollArea(QScrollArea* scroll);

}  // namespace tessaly
