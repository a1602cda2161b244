#pragma once

class QWidget;

namespace tessaly {

// The desktop's keyboard in every window of the app, installed once (the main window does it):
// Enter presses the focused button as Space does, and a widget that takes the focus from the
// keyboard or the app itself is scrolled into view in every scrolling area around it. A click's
// focus scrolls nothing: what the pointer is on stays under it.
void installKeyboardConventions();

// Scrolls each scrolling area around `widget`, the innermost first, until the widget shows.
void scrollIntoView(QWidget* widget);

}  // namespace tessaly
