#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

namespace tessaly {

// One event as the personal server returns it.
struct ServerEventResponse {
    std::int64_t eventIndex = 0;
    std::string encryptedData;

    // "eventIndex" a JSON integer, "encryptedData" a text and "createdAt" an ISO 8601 text, all
    // required (the date is checked, then dropped). A missing, null or mistyped key raises
    // JsonReadError; a "createdAt" that is not a date raises FormatException.
    static ServerEventResponse fromMap(const boost::json::object& object);

    friend bool operator==(const ServerEventResponse&, const ServerEventResponse&) = default;
};

// The personal server's answer to a request for events.
struct PersoVaultEventsResponse {
    std::vector<ServerEventResponse> events;
    // Numbered events that other devices of the vault are missing.
    std::vector<std::int64_t> otherDevicesMissingEventIndices;

    // The text must hold a JSON object (FormatException for a text that is not JSON,
    // JsonReadError for JSON of another type); then fromMap.
    static PersoVaultEventsResponse fromJson(std::string_view text);
    // "events" (objects) and "otherDevicesMissingEventIds" (integers), both required. Any
    // failure fails the whole reply.
    static PersoVaultEventsResponse fromMap(const boost::json::object& object);

    // "PersoVaultEventsResponse(events: [...], otherDevicesMissingEventIndices: [1, 2])". The
    // events have no text of their own, so their encrypted data never shows.
    std::string toString() const;

    friend bool operator==(const PersoVaultEventsResponse&,
                           const PersoVaultEventsResponse&) = default;
};

}  // namespace tessaly
