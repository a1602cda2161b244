#pragma once

class QScrollArea;

namespace tessaly {

// The widest the content of a form or a list gets: on a wide window it stays centred, its fields
// no wider than what they hold and its buttons within reach of them.
inline constexpr int kMaxContentWidth = 720;

// Caps the width of the scroll area's content at kMaxContentWidth plus `margins` (the content's
// own left and right margins) and centres it in the window.
void capContentWidth(QScrollArea* scroll, int margins = 0);

// The same cap where the content is not one widget (a list view's rows): the room to leave on each
// side of `width` so that what lies between is at most kMaxContentWidth plus `margins`, centred.
int cappedContentInset(int width, int margins = 0);

}  // namespace tessaly
