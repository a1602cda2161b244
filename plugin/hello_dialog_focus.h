#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "plugin/winapi/user32.h"

namespace tessaly::plugin {

// The stop flag shared by a Windows Hello request and its focus thread. Setting it also cuts the
// focus thread's current pause short, so the request does not wait for it.
class FocusStopFlag {
public:
    void set();
    bool isSet() const { return m_stop.load(); }
    // Waits the pause, or less when the flag is set meanwhile; true when it is set.
    bool waitFor(std::chrono::milliseconds pause);

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

struct FocusSchedule {
    int passes = 50;
    std::chrono::milliseconds pause{100};
};

// The focus thread: looks for the Windows Hello dialog at most `passes` times, `pause` apart, and
// brings it to the front once when it shows. Returns the number of passes made.
int BringHelloDialogToFront(const std::shared_ptr<FocusStopFlag>& stop, FocusSchedule schedule = {});

// The window-enumeration callback: the first visible top-level window of the class
// "Credential Dialog Xaml Host" is written to *reinterpret_cast<HWND*>(lParam).
bool FindHelloDialogWindow(winapi::HWND window, winapi::LPARAM lParam);

// Runs a Windows Hello request (one that shows the dialog) while a focus thread brings the
// dialog forward; the thread is stopped and joined before the outcome or the error goes on.
template <typename Request>
auto WithHelloDialogFocus(Request request) -> decltype(request())
{
    auto stop = std::make_shared<FocusStopFlag>();
    std::thread focus([stop] { BringHelloDialogToFront(stop); });
    struct Join {
        std::shared_ptr<FocusStopFlag>& stop;
        std::thread& thread;
        ~Join()
        {
            stop->set();
            thread.join();
        }
    } join{stop, focus};
    return request();
}

}  // namespace tessaly::plugin
