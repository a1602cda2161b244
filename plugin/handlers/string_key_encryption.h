#pragma once

#include <memory>

#include "host/channel_value.h"
#include "host/method_result.h"

// The "formatK001-" texts under a caller's 64-byte key (bytes 0-31 the AES-256 key, 32-63 the
// HMAC-SHA256 key, the rest ignored): "formatK001-", Base64 of the MAC (44 characters) over IV
// and ciphertext, Base64 of the IV (24 characters), Base64 of the AES-CBC/PKCS#7 ciphertext.
// Both answer before they return; expected failures travel in the success map under "error".
namespace tessaly::plugin {

// {"message", "key512Base64"} -> {"encryptedMessage": text} or {"error": text}.
void EncryptToStringWithKey(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

// {"encryptedMessage", "key512Base64"} -> {"value": text, "authenticationSuccess": true},
// {"authenticationSuccess": false} or {"error": text}. A protected text too short to be cut
// raises "invalid string position" (the dispatcher's failed-handler reply).
void DecryptStringWithKey(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

}  // namespace tessaly::plugin
