#pragma once

#include <string>
#include <string_view>

#include "model/perso/event_list.h"

namespace tessaly {

// What a new device takes from the pairing data of a personal vault.
struct DevicePairingDataToTransfer {
    std::string syncID;
    std::string syncAuthCode;
    std::string syncKey;
    // The vault's numbered events; the sender's queue is not taken.
    EventList eventList;

    // From the sending device's content JSON text: the sync data from its "metadata" object (read
    // as PersoVaultMetadata, with "syncID" required here) and its "eventList" object, whose every
    // key must be a decimal index and every value an object, read with
    // TessalyEvent::fromJsonSafe. Unlike the content reader, any bad entry fails the whole read
    // (JsonReadError; FormatException for a text that is not JSON).
    static DevicePairingDataToTransfer fromContentJson(std::string_view text);
};

}  // namespace tessaly
