#pragma once

#include <string>

#include <qcorotask.h>

#include "core/base64.h"
#include "platform/crypto/decryption_result.h"

namespace tessaly {

// The envelope of every frame of a session, chosen by the length of its channel key: 64 bytes
// use the plug-in's "formatK001-" string-key format, any other length "formatK002-" (a 32-byte
// secretbox key; another length raises std::invalid_argument).
// `into` lends its buffer to the "formatK002-" text, for a caller that keeps one between frames.
QCoro::Task<std::string> encryptForChannel(std::string message, Bytes key, std::string into = {});
QCoro::Task<DecryptionResult> decryptForChannel(std::string text, Bytes key);

inline constexpr std::size_t kDoubleChannelKeyLength = 64;

// A buffer for a message's plain text (a vault's list is megabytes), lent to whoever writes one:
// encryptForChannel takes it back once it has sealed the text, wiped, for the next message, so
// that each request does not fault in new memory. Event loop only; released with the channels.
std::string lendMessageBuffer();
void releaseMessageBuffer();

}  // namespace tessaly
