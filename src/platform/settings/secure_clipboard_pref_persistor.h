/*
 * Offers a vault's secure clipboard setting as an asynchronous write and read, both addressed by
 * the vault index.
 */
#pragma once

#include <cstdint>

#include <qcorotask.h>

namespace tessaly {

// "VAULT_<index>_SHOULD_USE_SECURE_CLIPBOARD" (on when absent).
class SecureClipboardPrefPersistor {
public:
    // Sets the state to the given value; it does not flip it.
    static QCoro::Task<> toggleSecureClipboard(std::int64_t index, bool activated);
    static QCoro::Task<bool> isSecureClipboardActivated(std::int64_t index);
};

}  // namespace tessaly
