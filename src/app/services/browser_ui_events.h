#pragma once

#include <cstdint>
#include <functional>

#include <qcorotask.h>

namespace tessaly {

// The unlock flow a browser unlock request runs (the vault chooser's password dialog); it calls
// onUnlocked once the vault is unlocked and current, and returns when the flow ends either way.
// Installed by the unlock pages; until then a request ends at once, unanswered by a password.
using BrowserUnlockFlow = std::function<QCoro::Task<>(std::int64_t vaultIndex, std::function<void()> onUnlocked)>;
void setBrowserUnlockFlow(BrowserUnlockFlow flow);
// What opens the vault page after a browser unlock (the vault page, without set-up prompts).
void setBrowserUnlockedVaultPage(std::function<void(std::int64_t vaultIndex)> openVaultPage);

// Whether a master-password dialog is shown, and how to close it without a password; set by the
// password dialog.
void setPasswordDialogCloser(std::function<bool()> closeIfShown);
QCoro::Task<> closePasswordDialogIfShown();

// Installs both browser request handlers (once per run).
void useBrowserUIEvents();

// The handlers themselves. The unlock request always ends: unlocked, cancelled or failed, so the
// bridge answers it and accepts the next one.
QCoro::Task<> onLockVaultBrowserRequest(std::int64_t vaultIndex);
QCoro::Task<> onUnlockVaultBrowserRequest(std::int64_t vaultIndex);

}  // namespace tessaly
