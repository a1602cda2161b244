#pragma once

#include <cstdint>
#include <string>

// Stands in for the user32 window calls that bring the Windows Hello dialog forward. There is no
// window system behind it: its top-level windows are those the other stand-ins (or tests) show
// through CreateStandInWindow.
namespace tessaly::winapi {

struct HWND__;
using HWND = HWND__*;
using LPARAM = std::intptr_t;
using WNDENUMPROC = bool (*)(HWND window, LPARAM lParam);

inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

// Calls the callback for each top-level window, front to back, until it returns false.
bool EnumWindows(WNDENUMPROC callback, LPARAM lParam);
bool IsWindow(HWND window);
bool IsWindowVisible(HWND window);
bool IsIconic(HWND window);
// Copies the class name (UTF-16, zero-terminated, cut to fit) and returns its length, 0 on failure.
int GetClassNameW(HWND window, char16_t* buffer, int maxCount);
bool ShowWindow(HWND window, int command);
bool BringWindowToTop(HWND window);
bool SetForegroundWindow(HWND window);
HWND GetForegroundWindow();

// A top-level window of the given class, in front of the others.
HWND CreateStandInWindow(const std::u16string& className, bool visible, bool minimised);
void DestroyStandInWindow(HWND window);

}  // namespace tessaly::winapi
