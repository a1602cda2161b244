/*
 * Carries out lock and unlock requests from the browser with the app's own dialog, navigator and
 * orchestrators. useBrowserUIEvents hands over the two handlers, while the unlock pages and the
 * password dialog plug in their callbacks through the setters. Both handlers first dismiss an open
 * password dialog; unlocking then goes through lockAll before it starts the flow for the requested
 * vault. The navigator and the callbacks are looked up again after a wait, because they may have
 * changed meanwhile.
 */
#include "app/services/browser_ui_events.h"

#include <stdexcept>
#include <string>

#include <QTimer>
#include <qcorotimer.h>

#include "app/shell/navigator.h"
#include "browser/server/browser_ui_events.h"
#include "platform/async/attempt.h"
#include "platform/native/desktop.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

namespace {

// Held in a function-local static, built at first use, and returned by reference so that the
// setter can replace it; empty until then.
BrowserUnlockFlow& unlockFlow()
{
    static BrowserUnlockFlow flow;
    return flow;
}

std::function<void(std::int64_t)>& vaultPageOpener()
{
    static std::function<void(std::int64_t)> opener;
    return opener;
}

std::function<bool()>& passwordDialogCloser()
{
    static std::function<bool()> closer;
    return closer;
}

// Throws std::invalid_argument when no vault has this id, which ends the calling handler at that
// point.
VaultPublicDescription requireVault(std::int64_t vaultIndex)
{
    std::optional<VaultPublicDescription> vault = vaultDTOWithId(vaultIndex);
    if (!vault) throw std::invalid_argument("No vault with id " + std::to_string(vaultIndex));
    return *vault;
}

bool navigatorMounted()
{
    return Navigator::root() != nullptr;
}

}  // namespace

void setBrowserUnlockFlow(BrowserUnlockFlow flow)
{
    unlockFlow() = std::move(flow);
}

void setBrowserUnlockedVaultPage(std::function<void(std::int64_t)> openVaultPage)
{
    vaultPageOpener() = std::move(openVaultPage);
}

void setPasswordDialogCloser(std::function<bool()> closeIfShown)
{
    passwordDialogCloser() = std::move(closeIfShown);
}

QCoro::Task<> closePasswordDialogIfShown()
{
    if (passwordDialogCloser()) passwordDialogCloser()();
    co_return;
}

QCoro::Task<> onLockVaultBrowserRequest(std::int64_t vaultIndex)
{
    co_await closePasswordDialogIfShown();
    if (navigatorMounted()) {
        const VaultPublicDescription vault = requireVault(vaultIndex);
        if (std::holds_alternative<ProVaultPublicDescription>(vault)) {
            if (auto orchestrator = proVault(vaultIndex)) co_await orchestrator->lock(nullptr);
        } else if (auto orchestrator = personalVault(vaultIndex)) {
            co_await orchestrator->lock(nullptr);
        }
    }
    // Looked up afresh, as the navigator may have gone while the lock was awaited.
    if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
}

QCoro::Task<> onUnlockVaultBrowserRequest(std::int64_t vaultIndex)
{
    co_await closePasswordDialogIfShown();
    // Checked before lockAll, so a request for an unknown vault fails without locking the others.
    requireVault(vaultIndex);
    if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
    co_await vaultListOrchestrator().lockAll();
    if (!navigatorMounted()) co_return;
    focusAppWindow();
    // After the next frame, so that the window is up before the password dialog opens over it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!unlockFlow()) co_return;
    const std::function<void()> onUnlocked = [vaultIndex] {
        // Tested when the unlock succeeds, not when the flow starts, since the window may go while
        // the password is typed.
        if (navigatorMounted() && vaultPageOpener()) vaultPageOpener()(vaultIndex);
    };
    co_await unlockFlow()(vaultIndex, onUnlocked);
    // Whether it ended unlocked, cancelled or failed, the request is over: the bridge answers it.
}

void useBrowserUIEvents()
{
    BrowserUIEvents::onLockVaultBrowserRequest = onLockVaultBrowserRequest;
    BrowserUIEvents::onUnlockVaultBrowserRequest = onUnlockVaultBrowserRequest;
}

}  // namespace tessaly
