/*
 * Translates transfer types and statuses to and from the personal server's texts, reads its upload
 * reply and builds the code to enter on the other device. The enum lookups rest on tables indexed
 * by the enumerators' numeric values, by position in one direction and by search in the other.
 * Adding or reordering an enumerator therefore means changing both tables of that enum in step.
 */
#include "model/server/physical_data_transfer.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "core/json_read.h"
#include "core/unimplemented_error.h"

namespace tessaly {

namespace {

// In declaration order.
constexpr std::array<std::string_view, 3> kSyncTypes = {"DATA_RECOVERY", "PASSWORD_RECOVERY",
                                                        "NEW_DEVICE"};
constexpr std::array<std::string_view, 3> kTypeTexts = {"PhysicalDataTransferType.dataRecovery",
                                                        "PhysicalDataTransferType.passwordRecovery",
                                                        "PhysicalDataTransferType.devicePairing"};
constexpr std::array<std::string_view, 3> kServerStatuses = {"PENDING", "COMPLETE", "EXPIRED"};
constexpr std::array<std::string_view, 3> kStatusTexts = {"PhysicalDataTransferStatus.pending",
                                                          "PhysicalDataTransferStatus.complete",
                                                          "PhysicalDataTransferStatus.expired"};

}  // namespace

std::string_view physicalDataTransferSyncType(PhysicalDataTransferType type)
{
    // dataRecovery is 0 and devicePairing is 2, so the latter gives "NEW_DEVICE". A value beyond
    // the table makes at throw std::out_of_range.
    return kSyncTypes.at(static_cast<std::size_t>(type));
}

PhysicalDataTransferStatus physicalDataTransferStatusFromServer(std::string_view text)
{
    for (std::size_t i = 0; i < kServerStatuses.size(); ++i) {
        if (kServerStatuses[i] == text) {
            // The position found is the enumerator's value: "EXPIRED" is at index 2, which is
            // PhysicalDataTransferStatus::expired.
            return static_cast<PhysicalDataTransferStatus>(i);
        }
    }
    throw UnimplementedError("Unknown TransferStatus " + std::string(text));
}

std::string_view toString(PhysicalDataTransferType type)
{
    return kTypeTexts.at(static_cast<std::size_t>(type));
}

std::string_view toString(PhysicalDataTransferStatus status)
{
    return kStatusTexts.at(static_cast<std::size_t>(status));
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

// "ab", "12" and "34" give "ab-12-34". In the initialiser the inner expirationDate is the
// parameter, which hides the member.
PhysicalDataTransferDTO::PhysicalDataTransferDTO(std::string_view id, std::string_view firstPart,
                                                 std::string_view secondPart,
                                                 DateTime expirationDate)
    : physicalTransferCodes(std::string(id) + "-" + std::string(firstPart) + "-" +
                            std::string(secondPart)),
      expirationDate(expirationDate)
{
}

}  // namespace tessaly
