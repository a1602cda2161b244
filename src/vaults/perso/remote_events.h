#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/events/tessaly_event.h"
#include "platform/crypto/guarded_bytes.h"

namespace tessaly {

// A Base64 sync key in guarded memory, held for a whole log rather than copied per event.
GuardedBytes guardedSecretKey(std::string_view keyBase64);

// The event's JSON text (an unread event as it came) in "formatK002" under the key.
std::string encryptEvent(const TessalyEvent& event, const GuardedBytes& key);

// The event a server text holds, or none when it cannot be read: a wrong key, altered data,
// another format or a text that is not a JSON object.
std::optional<TessalyEvent> readRemoteEvent(std::string_view encryptedData, const GuardedBytes& key);

}  // namespace tessaly
