#pragma once

#include <cstdint>
#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// One numbered event sent to the personal server. `encryptedData` is the event's safe JSON text
// encrypted with the vault's sync key (or a personal shared vault's secret key).
struct EncryptedEvent {
    std::int64_t eventIndex = 0;
    std::string encryptedData;

    // {"eventIndex", "encryptedData"}.
    boost::json::object toJson() const;

    friend bool operator==(const EncryptedEvent&, const EncryptedEvent&) = default;
};

// One queued event sent to the personal server; `tempId` is its position in the queue when sent,
// from 0.
struct EncryptedEventQueueItem {
    std::int64_t tempId = 0;
    std::string encryptedData;

    // {"tempId", "encryptedData"}.
    boost::json::object toJson() const;

    friend bool operator==(const EncryptedEventQueueItem&, const EncryptedEventQueueItem&) = default;
};

}  // namespace tessaly
