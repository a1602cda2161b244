/*
 * Puts a secret on the clipboard and takes it off again after its lifetime, unless something else
 * has been copied since. One mutex-guarded record holds the latest text, its deadline and a copy
 * number; timers carry only the number and compare it when they fire. The text is kept so that the
 * clipboard can be compared with it before clearing.
 */
#include "plugin/sensitive_clipboard.h"

#include <chrono>
#include <mutex>

#include "core/utf16.h"
#include "plugin/winapi/clipboard.h"
#include "plugin/winapi/gui_timer.h"
#include "plugin/winapi/hresult_error.h"
#include "plugin/winapi/secure_bytes.h"

namespace tessaly::plugin {
namespace {

using winapi::GuiTimer;

// The mutex guards all the other fields. While `pending` is false the text has no meaning.
struct PendingText {
    std::mutex mutex;
    bool pending = false;
    std::string text;
    GuiTimer::Clock::time_point deadline;
    std::uint64_t copy = 0;  // which copy the text belongs to
};

PendingText g_pendingClipboardText;

// A timer's turn: only the latest copy's timer acts, and only once its deadline has passed (a
// timer that fires early, or a delay longer than a timer takes, is armed again for the rest).
void onLifetimeEnded(std::uint64_t copy)
{
    const std::shared_ptr<GuiTimer> timer = winapi::GuiTimers().Get();
    GuiTimer::Clock::duration remaining{};
    {
        std::lock_guard lock(g_pendingClipboardText.mutex);
        // With copies at 0 and 10 seconds, both living 30 seconds, the first timer fires at 30,
        // finds number 2 and returns; the second clears at 40.
        if (!g_pendingClipboardText.pending || g_pendingClipboardText.copy != copy) return;
        remaining = g_pendingClipboardText.deadline - timer->Now();
    }
    if (remaining > GuiTimer::Clock::duration::zero()) {
        timer->RunAfter(remaining, [copy] { onLifetimeEnded(copy); });
        return;
    }
    // Called after the lock is released, because it takes the same mutex, which is not recursive.
    ClearClipboardIfUnchanged();
}

}  // namespace

bool CopySensitiveText(std::string_view text, std::int32_t secondsToLive)
{
    bool accepted = false;
    try {
        // These options keep the text out of the clipboard history and off the user's other
        // devices.
        accepted = winapi::Clipboards().Get()->SetContentWithOptions(
            text, winapi::ClipboardContentOptions{.IsAllowedInHistory = false, .IsRoamable = false});
    } catch (...) {
        return false;
    }
    // A lifetime of zero or less means no timed clearing. The text is copied because the view may
    // not outlive this call.
    if (secondsToLive > 0) ClearClipboardLater(std::string(text), secondsToLive);
    return accepted;
}

void ClearClipboardLater(std::string text, std::int32_t seconds)
{
    const std::shared_ptr<GuiTimer> timer = winapi::GuiTimers().Get();
    const std::chrono::seconds lifetime(seconds);
    std::uint64_t copy;
    {
        std::lock_guard lock(g_pendingClipboardText.mutex);
        // The old text is wiped first, since the assignment alone need not erase its characters.
        winapi::WipeText(g_pendingClipboardText.text);
        g_pendingClipboardText.text = std::move(text);
        g_pendingClipboardText.pending = true;
        g_pendingClipboardText.deadline = timer->Now() + lifetime;
        copy = ++g_pendingClipboardText.copy;
    }
    timer->RunAfter(lifetime, [copy] { onLifetimeEnded(copy); });
}

void ClearClipboardIfUnchanged()
{
    std::lock_guard lock(g_pendingClipboardText.mutex);
    if (!g_pendingClipboardText.pending) return;
    try {
        const std::shared_ptr<winapi::Clipboard> clipboard = winapi::Clipboards().Get();
        const std::optional<std::u16string> shown = clipboard->GetText();
        // Without text to compare, or after a platform error, the record stays pending and a later
        // call compares again.
        if (!shown) return;
        // The clipboard gives UTF-16 and the record holds UTF-8, so one is converted. Different
        // content is left alone, but the kept text is still wiped below.
        if (*shown == toUtf16(g_pendingClipboardText.text)) clipboard->Clear();
    } catch (const winapi::HResultError&) {
        return;
    }
    winapi::WipeText(g_pendingClipboardText.text);
    g_pendingClipboardText.pending = false;
}

std::optional<std::string> PendingClipboardText()
{
    std::lock_guard lock(g_pendingClipboardText.mutex);
    if (!g_pendingClipboardText.pending) return std::nullopt;
    // The caller receives a copy of its own, which the wiping here does not reach.
    return g_pendingClipboardText.text;
}

}  // namespace tessaly::plugin
