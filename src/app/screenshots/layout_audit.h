#pragma once

#include <QStringList>

class QMenu;
class QWidget;

namespace tessaly::screenshots {

// What a user cannot read or reach in `top` (a window or a dialog) as it is laid out now, one line
// each: a text cut or clipped, a word wider than its label, a control or a text that lies outside
// its window or outside what its scrolling area can bring into view. None when everything can be
// read and reached.
QStringList layoutProblems(QWidget* top);

// The same for an open menu: an entry whose text does not fit, or a menu that reaches outside
// `window`, the window it opened over.
QStringList menuProblems(QMenu* menu, QWidget* window);

}  // namespace tessaly::screenshots
