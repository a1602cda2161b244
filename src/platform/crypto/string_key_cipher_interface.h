#pragma once

#include <string>

#include <qcorotask.h>

#include "core/base64.h"
#include "platform/crypto/decryption_result.h"

namespace tessaly {

// The native plug-in's "formatK001" string-key encryption, as the plug-in facade offers it. The
// facade implements this; the browser extension's set-up reaches it through
// SafariCompatibleCryptography.
class StringKeyCipherInterface {
public:
    virtual ~StringKeyCipherInterface() = default;

    // `key` is 64 raw bytes. Raises what the plug-in raises.
    virtual QCoro::Task<std::string> encryptToStringWithKey(std::string message, Bytes key) = 0;
    virtual QCoro::Task<DecryptionResult> decryptStringWithKey(std::string encryptedMessage,
                                                               Bytes key) = 0;
};

}  // namespace tessaly
