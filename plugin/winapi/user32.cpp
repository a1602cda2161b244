/*
 * Keeps an in-memory list of windows, front first, and answers window calls from it. Handles are
 * plain numbers cast to pointers and are not dereferenced; CreateStandInWindow issues them and
 * DestroyStandInWindow retires them. Queries and changes on one window go through withWindow,
 * which finds its record under the desktop's mutex, so an unknown or destroyed handle yields false
 * or 0.
 */
#include "plugin/winapi/user32.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tessaly::winapi {
namespace {

struct Window {
    std::uintptr_t id;
    std::u16string className;
    bool visible;
    bool minimised;
};

struct Desktop {
    std::mutex mutex;
    std::vector<Window> windows;  // front first
    // Zero is not issued, so a null handle matches no window; ids count up, so a destroyed
    // window's handle is not given to the next one.
    std::uintptr_t nextId = 0x10000;
    std::uintptr_t foreground = 0;
};

Desktop& desktop()
{
    static Desktop instance;
    return instance;
}

std::uintptr_t idOf(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

HWND handleOf(std::uintptr_t id)
{
    return reinterpret_cast<HWND>(id);
}

// Runs an action on the window under the desktop's lock; false when there is no such window.
template <typename Action>
bool withWindow(HWND window, Action action)
{
    Desktop& d = desktop();
    std::lock_guard lock(d.mutex);
    const auto it = std::find_if(d.windows.begin(), d.windows.end(), [&](const Window& w) { return w.id == idOf(window); });
    if (it == d.windows.end()) return false;
    // The action runs with the mutex held, and the mutex is not recursive: it must not call a
    // function here that locks again, nor keep the iterator.
    return action(d, it);
}

}  // namespace

bool EnumWindows(WNDENUMPROC callback, LPARAM lParam)
{
    // The ids are copied so that the callback runs unlocked and may itself call IsWindow or
    // ShowWindow; a window destroyed meanwhile is still passed on.
    std::vector<std::uintptr_t> ids;
    {
        Desktop& d = desktop();
        std::lock_guard lock(d.mutex);
        for (const Window& window : d.windows) ids.push_back(window.id);
    }
    for (std::uintptr_t id : ids)
        if (!callback(handleOf(id), lParam)) break;
    return true;
}

bool IsWindow(HWND window)
{
    return withWindow(window, [](Desktop&, auto) { return true; });
}

bool IsWindowVisible(HWND window)
{
    return withWindow(window, [](Desktop&, auto it) { return it->visible; });
}

bool IsIconic(HWND window)
{
    return withWindow(window, [](Desktop&, auto it) { return it->minimised; });
}

int GetClassNameW(HWND window, char16_t* buffer, int maxCount)
{
    int length = 0;
    withWindow(window, [&](Desktop&, auto it) {
        if (!buffer || maxCount <= 0) return false;
        // One unit is kept for the terminator: a name of 6 units with maxCount 5 gives length 4.
        length = static_cast<int>(std::min<std::size_t>(it->className.size(), static_cast<std::size_t>(maxCount - 1)));
        std::copy_n(it->className.begin(), length, buffer);
        buffer[length] = u'\0';
        return true;
    });
    return length;
}

bool ShowWindow(HWND window, int command)
{
    // Returns whether the window was visible before, as the original does.
    bool wasVisible = false;
    withWindow(window, [&](Desktop&, auto it) {
        wasVisible = it->visible;
        it->visible = true;
        if (command == SW_RESTORE) it->minimised = false;
        return true;
    });
    return wasVisible;
}

bool BringWindowToTop(HWND window)
{
    return withWindow(window, [](Desktop& d, auto it) {
        // Moves this window to the front and keeps the order of the rest: A, B, C with C chosen
        // becomes C, A, B.
        std::rotate(d.windows.begin(), it, it + 1);
        return true;
    });
}

bool SetForegroundWindow(HWND window)
{
    return withWindow(window, [](Desktop& d, auto it) {
        d.foreground = it->id;
        return true;
    });
}

HWND GetForegroundWindow()
{
    Desktop& d = desktop();
    std::lock_guard lock(d.mutex);
    return handleOf(d.foreground);
}

HWND CreateStandInWindow(const std::u16string& className, bool visible, bool minimised)
{
    Desktop& d = desktop();
    std::lock_guard lock(d.mutex);
    const std::uintptr_t id = d.nextId++;
    d.windows.insert(d.windows.begin(), Window{id, className, visible, minimised});
    return handleOf(id);
}

void DestroyStandInWindow(HWND window)
{
    Desktop& d = desktop();
    std::lock_guard lock(d.mutex);
    std::erase_if(d.windows, [&](const Window& w) { return w.id == idOf(window); });
    // Without this GetForegroundWindow would go on returning a handle that IsWindow denies.
    if (d.foreground == idOf(window)) d.foreground = 0;
}

}  // namespace tessaly::winapi
