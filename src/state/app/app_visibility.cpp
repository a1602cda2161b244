/*
 * Keeps the shared visibility flag and has the installed desktop hide and show the window, doing
 * nothing when there is none.
 */
#include "state/app/app_visibility.h"

#include "platform/native/desktop.h"

namespace tessaly {

ValueNotifier<bool>& isAppVisibleNotifier()
{
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

QCoro::Task<> hackFixWindowsTextInputWritabilityAfterWindowsHello()
{
    const auto installed = desktop();
    if (!installed) co_return;
    co_await installed->hideAndShowAppWindow();
}

}  // namespace tessaly
