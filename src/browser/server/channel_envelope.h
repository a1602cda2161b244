#pragma once

#include <string>

#include <qcorotask.h>

#include "core/base64.h"
#include "platform/crypto/decryption_result.h"

namespace tessaly {

// The envelope of every frame of a session, chosen by the length of its channel key: 64 bytes
// use the plug-in's "formatK001-" string-key format, any other length "formatK002-" (a 32-byte
// secretbox key; another length raises std::invalid_argument).
QCoro::Task<std::string> encryptForChannel(std::string message, Bytes key);
QCoro::Task<DecryptionResult> decryptForChannel(std::string text, Bytes key);

inline constexpr std::size_t kDoubleChannelKeyLength = 64;

}  // namespace tessaly
