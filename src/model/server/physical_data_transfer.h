#pragma once

#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "core/date_time.h"

// One-time transfer of encrypted data between two devices through the personal server.

namespace tessaly {

enum class PhysicalDataTransferType { dataRecovery, passwordRecovery, devicePairing };
enum class PhysicalDataTransferStatus { pending, complete, expired };

// The "syncType" text sent to the personal server.
std::string_view physicalDataTransferSyncType(PhysicalDataTransferType type);
// From the "syncStatus" text, compared exactly; any other text raises UnimplementedError
// "Unknown TransferStatus " followed by the text.
PhysicalDataTransferStatus physicalDataTransferStatusFromServer(std::string_view text);

// "PhysicalDataTransferType.devicePairing", the diagnostic form.
std::string_view toString(PhysicalDataTransferType type);
std::string_view toString(PhysicalDataTransferStatus status);

// The personal server's reply to an upload.
struct PhysicalDataTransferServerMetadata {
    std::string syncId;
    DateTime expirationDate;

    static PhysicalDataTransferServerMetadata fromMap(const boost::json::object& object);
    // From the body text.
    static PhysicalDataTransferServerMetadata fromJson(std::string_view body);

    friend bool operator==(const PhysicalDataTransferServerMetadata&,
                           const PhysicalDataTransferServerMetadata&) = default;
};

// What the sending device shows: the code to enter on the other device.
struct PhysicalDataTransferDTO {
    // The identifier, "-", the first code part, "-", the second code part.
    std::string physicalTransferCodes;
    DateTime expirationDate;

    PhysicalDataTransferDTO(std::string_view id, std::string_view firstPart,
                            std::string_view secondPart, DateTime expirationDate);

    friend bool operator==(const PhysicalDataTransferDTO&,
                           const PhysicalDataTransferDTO&) = default;
};

}  // namespace tessaly
