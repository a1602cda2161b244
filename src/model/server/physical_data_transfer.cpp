#include "model/server/physical_data_transfer.h"

#include <stdexcept>

#include "core/json_read.h"

namespace tessaly {

std::string_view physicalDataTransferSyncType(PhysicalDataTransferType type)
{
    switch (type) {
    case PhysicalDataTransferType::dataRecovery:
        return "DATA_RECOVERY";
    case PhysicalDataTransferType::passwordRecovery:
        return "PASSWORD_RECOVERY";
    case PhysicalDataTransferType::devicePairing:
        return "NEW_DEVICE";
    }
    return {};
}

PhysicalDataTransferStatus physicalDataTransferStatusFromServer(std::string_view text)
{
    if (text == "PENDING") {
        return PhysicalDataTransferStatus::pending;
    }
    if (text == "COMPLETE") {
        return PhysicalDataTransferStatus::complete;
    }
    if (text == "EXPIRED") {
        return PhysicalDataTransferStatus::expired;
    }
    throw std::runtime_error("Unknown TransferStatus " + std::string(text));
}

std::string_view toString(PhysicalDataTransferType type)
{
    switch (type) {
    case PhysicalDataTransferType::dataRecovery:
        return "PhysicalDataTransferType.dataRecovery";
    case PhysicalDataTransferType::passwordRecovery:
        return "PhysicalDataTransferType.passwordRecovery";
    case PhysicalDataTransferType::devicePairing:
        return "PhysicalDataTransferType.devicePairing";
    }
    return {};
}

std::string_view toString(PhysicalDataTransferStatus status)
{
    switch (status) {
    case PhysicalDataTransferStatus::pending:
        return "PhysicalDataTransferStatus.pending";
    case PhysicalDataTransferStatus::complete:
        return "PhysicalDataTransferStatus.complete";
    case PhysicalDataTransferStatus::expired:
        return "PhysicalDataTransferStatus.expired";
    }
    return {};
}

PhysicalDataTransferServerMetadata PhysicalDataTransferServerMetadata::fromMap(
    const boost::json::object& object)
{
    return {json::read<json::Text>(object, "syncId"),
            json::read<json::Date>(object, "expirationDate")};
}

PhysicalDataTransferServerMetadata PhysicalDataTransferServerMetadata::fromJson(
    std::string_view body)
{
    return fromMap(json::parseObject(body));
}

PhysicalDataTransferDTO::PhysicalDataTransferDTO(std::string_view id, std::string_view firstPart,
                                                 std::string_view secondPart,
                                                 DateTime expirationDate)
    : physicalTransferCodes(std::string(id) + "-" + std::string(firstPart) + "-" +
                            std::string(secondPart)),
      expirationDate(expirationDate)
{
}

}  // namespace tessaly
