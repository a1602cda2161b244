#pragma once

class QMenu;
class QWidget;

namespace tessaly {

// A popup menu that stays inside the window of `parent` when it opens: where it would pass the
// window's edges it moves in, and on a window narrower than its entries their texts go on as many
// lines as the window's width needs; an entry's own line break starts a line too. The entries keep
// their texts: only what is drawn is wrapped, while the menu is open.
QMenu* windowMenu(QWidget* parent);

// The same for a menu made elsewhere (a button's own menu).
void keepInsideWindow(QMenu* menu);

}  // namespace tessaly
