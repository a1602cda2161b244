/*
 * Polls the top-level windows for the Hello dialog and raises it, while the thread that asked for
 * the dialog can end the search through a shared flag.
 */
#include "plugin/hello_dialog_focus.h"

#include <string_view>

namespace tessaly::plugin {

using namespace winapi;

void FocusStopFlag::set()
{
    {
        // Setting the flag under the mutex closes the gap between a waiter's check and its sleep,
        // in which a notification would go unheard.
        std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_changed.notify_all();
}

bool FocusStopFlag::waitFor(std::chrono::milliseconds pause)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, pause, [this] { return m_stop.load(); });
}

bool FindHelloDialogWindow(HWND window, LPARAM lParam)
{
    // Returning true continues the enumeration and false ends it.
    if (!IsWindowVisible(window)) return true;
    char16_t className[256] = {};
    const int length = GetClassNameW(window, className, 256);
    if (std::u16string_view(className, static_cast<std::size_t>(length)) != u"Credential Dialog Xaml Host") return true;
    *reinterpret_cast<HWND*>(lParam) = window;
    return false;
}

int BringHelloDialogToFront(const std::shared_ptr<FocusStopFlag>& stop, FocusSchedule schedule)
{
    for (int pass = 1; pass <= schedule.passes; ++pass) {
        // A stop seen at the start of pass 3 returns 2; a dialog found in pass 3 returns 3. With
        // the default schedule the pauses add up to about 5 seconds.
        if (stop->isSet()) return pass - 1;
        HWND dialog = nullptr;
        EnumWindows(&FindHelloDialogWindow, reinterpret_cast<LPARAM>(&dialog));
        if (dialog) {
            // The dialog may have closed since the enumeration; the search ends all the same.
            if (IsWindow(dialog)) {
                if (IsIconic(dialog)) ShowWindow(dialog, SW_RESTORE);
                BringWindowToTop(dialog);
                ShowWindow(dialog, SW_SHOW);
                SetForegroundWindow(dialog);
            }
            return pass;
        }
        if (stop->waitFor(schedule.pause)) return pass;
    }
    return schedule.passes;
}

}  // namespace tessaly::plugin
