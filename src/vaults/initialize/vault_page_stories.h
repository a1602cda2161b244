#pragma once

#include <functional>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"

namespace tessaly {

// The full synchronisation of the current vault, under the synchronisation indicator. Nothing
// while the indicator shows syncing or without current vault. A failure leaves the indicator at
// failure, calls onError with the app's exception (null for any other failure) and is reported
// with the context "storyForceSync".
QCoro::Task<> storyForceSync(std::function<void(const TessalyException*)> onError);

// Locks the current vault after beforeLock(); nothing while a synchronisation runs (indicator
// syncing) or without current vault. Failures are reported with the context "storyLogout".
QCoro::Task<> storyLogout(std::function<void()> beforeLock);

}  // namespace tessaly
