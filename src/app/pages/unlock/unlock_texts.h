#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "vaults/unlock/unlock_callbacks.h"

namespace tessaly {

// "Too many attempts, retry in " then the whole minutes and an apostrophe when there is at least
// one, then the seconds within the minute and a double quote; nothing once the time is past.
std::optional<QString> nextRetryText(std::chrono::milliseconds remaining);

// The error toast of an unlock refused by a professional vault's server.
QString unlockErrorText(UiStoryOnSelectVaultForUnlockErrors error);

}  // namespace tessaly
