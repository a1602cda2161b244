/*
 * Turns the personal server's JSON reply into typed records and writes its debug text. The reply's
 * text is parsed to an object, then its fromMap runs ServerEventResponse::fromMap on each element
 * of "events".
 */
#include "model/perso/perso_vault_events_response.h"

#include "core/json_read.h"

namespace tessaly {

ServerEventResponse ServerEventResponse::fromMap(const boost::json::object& object)
{
    ServerEventResponse response{
        json::read<json::Integer>(object, "eventIndex"),
        json::read<json::Text>(object, "encryptedData"),
    };
    // The result is unused, but the call must stay: it is what rejects an event without a valid
    // date.
    json::read<json::Date>(object, "createdAt");
    return response;
}

PersoVaultEventsResponse PersoVaultEventsResponse::fromJson(std::string_view text)
{
    return fromMap(json::parseObject(text));
}

PersoVaultEventsResponse PersoVaultEventsResponse::fromMap(const boost::json::object& object)
{
    // The key says "Ids" while the field it fills says "Indices"; both mean the same list.
    return {
        json::read<json::ListOf<json::Using<&ServerEventResponse::fromMap>>>(object, "events"),
        json::read<json::ListOf<json::Integer>>(object, "otherDevicesMissingEventIds"),
    };
}

std::string PersoVaultEventsResponse::toString() const
{
    std::string text = "PersoVaultEventsResponse(events: [";
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The separator goes before each item but the first, so an empty list gives "[]".
        text += i == 0 ? "" : ", ";
        text += "Instance of 'ServerEventResponse'";
    }
    text += "], otherDevicesMissingEventIndices: [";
    for (std::size_t i = 0; i < otherDevicesMissingEventIndices.size(); ++i) {
        text += i == 0 ? "" : ", ";
        text += std::to_string(otherDevicesMissingEventIndices[i]);
    }
    return text + "])";
}

}  // namespace tessaly
