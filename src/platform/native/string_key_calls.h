#pragma once

#include <string>

#include <qcorotask.h>

#include "core/base64.h"
#include "host/app_method_channel.h"
#include "platform/crypto/decryption_result.h"

namespace tessaly {

// The plug-in's string-key format over its channel; `key` is 64 raw bytes, sent in standard
// Base64 as "key512Base64".

// "encryptToStringWithKey": a reply holding an "error" text raises std::runtime_error with
// exactly that text; otherwise the reply's "encryptedMessage" (missing: ChannelTypeError).
QCoro::Task<std::string> callEncryptToStringWithKey(AppMethodChannel channel, std::string message, Bytes key);

// "decryptStringWithKey": no reply raises "decryptStringWithKey returned no result"; a reply
// holding "error" raises its text, or "decryptStringWithKey unknown error" when it is null;
// otherwise "authenticationSuccess" (false when absent) and "value".
QCoro::Task<DecryptionResult> callDecryptStringWithKey(AppMethodChannel channel, std::string encryptedMessage,
                                                       Bytes key);

}  // namespace tessaly
