/*
 * Reads the pairing content a new device receives into sync data and a list of numbered events.
 * The metadata comes first, then each event is checked and gathered in a plain vector, which goes
 * into the event list in one step. An error at any point leaves by exception, so no partly filled
 * result is returned.
 */
#include "model/perso/device_pairing_data_to_transfer.h"

#include "core/json_read.h"
#include "model/perso/event_list_serializer.h"
#include "model/perso/perso_vault_metadata.h"

namespace tessaly {

DevicePairingDataToTransfer DevicePairingDataToTransfer::fromContentJson(std::string_view text)
{
    const boost::json::object content = json::parseObject(text);
    // A reference into content, which therefore has to outlive it; the check below looks at the
    // raw object again.
    const boost::json::object& metadataObject = json::read<json::Object>(content, "metadata");
    PersoVaultMetadata metadata = PersoVaultMetadata::fromJson(metadataObject);
    // The parsed metadata cannot tell an absent identifier from a null one, so the raw object
    // decides which error is thrown.
    if (!metadata.syncID) {
        if (!metadataObject.contains("syncID")) {
            throw JsonReadError::missingKey("metadata.syncID", json::Text::expected);
        }
        throw JsonReadError::typeMismatch("metadata.syncID", json::Text::expected, "null");
    }

    DevicePairingDataToTransfer data{std::move(*metadata.syncID), std::move(metadata.syncAuthCode),
                                     std::move(metadata.syncKey), {}};
    const boost::json::object& eventList = json::read<json::Object>(content, "eventList");
    std::vector<EventList::value_type> entries;
    entries.reserve(eventList.size());
    for (const auto& entry : eventList) {
        // A view of the key's characters inside content, without a copy; the error paths are the
        // places that make a string of it.
        const std::string_view key(entry.key().data(), entry.key().size());
        const std::optional<std::int64_t> index = EventListSerializer::readIndex(key);
        if (!index) {
            throw JsonReadError("Invalid event index", "eventList." + std::string(key));
        }
        if (!entry.value().is_object()) {
            throw JsonReadError::typeMismatch("eventList." + std::string(key), "object",
                                              json::typeName(entry.value()));
        }
        entries.emplace_back(*index, TessalyEvent::fromJsonSafe(entry.value().get_object()));
    }
    // The keys come in the text's order, say "10" before "9"; this call sorts them, and of keys
    // read as the same index the last wins.
    data.eventList.insertOrAssignAll(std::move(entries));
    return data;
}

}  // namespace tessaly
