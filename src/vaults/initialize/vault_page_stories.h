#pragma once

#include <functional>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "model/vault_list/vault_public_description.h"

namespace tessaly {

// The full synchronisation of the current vault, under the synchronisation indicator. Nothing
// while the indicator shows syncing or without current vault. A failure leaves the indicator at
// failure, calls onError with the app's exception (null for any other failure) and is reported
// with the context "storyForceSync".
QCoro::Task<> storyForceSync(std::function<void(const TessalyException*)> onError);

// Asked before a lock or the end of the app would lose changes that no offline copy may keep;
// true to go on.
using ConfirmLosingUnsentChanges = std::function<QCoro::Task<bool>()>;

// Locks the current vault after beforeLock(); nothing while a synchronisation runs (indicator
// syncing) or without current vault. A professional vault holding changes that no offline copy
// may keep first tries once to send them; when they would still be lost, the vault locks only if
// `confirmLosingUnsentChanges` answers true. Failures are reported with the context "storyLogout".
QCoro::Task<> storyLogout(std::function<void()> beforeLock, ConfirmLosingUnsentChanges confirmLosingUnsentChanges);

// Before the app ends: the unsent changes an offline copy keeps are written to it; each unlocked
// professional vault holding changes that no offline copy may keep tries once to send them; when
// some would still be lost, `confirmLosingUnsentChanges` decides. Whether the app may end.
QCoro::Task<bool> storyConfirmQuit(ConfirmLosingUnsentChanges confirmLosingUnsentChanges);

// At start: for each professional vault whose changes a lock nobody was asked about dropped,
// `tell` once.
QCoro::Task<> storyTellLostUnsentChanges(std::function<QCoro::Task<>(ProVaultPublicDescription vault)> tell);

}  // namespace tessaly
