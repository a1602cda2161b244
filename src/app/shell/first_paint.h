#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace tessaly {

// Runs `then` once, on the event loop's turn after `window` is first painted: work the window does
// not need to show itself waits until the user sees it. A window the desktop never exposes (on a
// hidden workspace) runs it `atLatest` after this call. Nothing runs if the window goes first.
void whenFirstPainted(QWidget* window, std::function<void()> then,
                      std::chrono::milliseconds atLatest = std::chrono::seconds(1));

}  // namespace tessaly
