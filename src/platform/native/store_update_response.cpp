/*
 * Converts the plug-in's reply map into a typed update outcome and gives each outcome a printable
 * name. Statuses without data are looked up in a table, while "FAILED" is built by hand because it
 * carries two texts.
 */
#include "platform/native/store_update_response.h"

#include <array>
#include <string_view>

#include "platform/native/reply_map.h"

namespace tessaly {
namespace {

// Pairs a status text, matched exactly and with case, with the outcome it stands for.
struct UpdateStatusEntry {
    std::string_view status;
    StoreUpdateResponse response;
};

const std::array<UpdateStatusEntry, 8>& plainKinds()
{
    static const std::array<UpdateStatusEntry, 8> kinds{
        UpdateStatusEntry{"COMPLETED", StoreUpdateCompleted{}},
        UpdateStatusEntry{"CANCELED", StoreUpdateCanceled{}},
        UpdateStatusEntry{"ERROR_LOW_BATTERY", StoreUpdateErrorLowBattery{}},
        UpdateStatusEntry{"ERROR_WIFI_RECOMMENDED", StoreUpdateErrorWifiRecommended{}},
        UpdateStatusEntry{"ERROR_WIFI_REQUIRED", StoreUpdateErrorWifiRequired{}},
        UpdateStatusEntry{"OTHER_ERROR", StoreUpdateOtherError{}},
        UpdateStatusEntry{"UNKNOWN_STATUS", StoreUpdateUnknownStatus{}},
        UpdateStatusEntry{"NO_UPDATE_AVAILABLE", StoreUpdateNoUpdateAvailable{}},
    };
    return kinds;
}

// Indexed by the variant's index(), so the order must match the alternatives of
// StoreUpdateResponseKind: 0 is StoreUpdateCompleted, 8 is StoreUpdateFailed. A new or moved
// alternative needs the same change here.
constexpr std::array<std::string_view, 9> kKindNames{
    "StoreUpdateCompleted",         "StoreUpdateCanceled",   "StoreUpdateErrorLowBattery",
    "StoreUpdateErrorWifiRecommended", "StoreUpdateErrorWifiRequired", "StoreUpdateOtherError",
    "StoreUpdateUnknownStatus",     "StoreUpdateNoUpdateAvailable", "StoreUpdateFailed",
};

}  // namespace

StoreUpdateResponse StoreUpdateResponse::fromMap(const ChannelMap* map)
{
    if (!map) return StoreUpdateUnknownStatus{};
    const ReplyMap reply(*map, "StoreUpdateResponse");
    const ChannelValue* statusValue = map->find("status");
    // Read directly rather than through ReplyMap, so a status of the wrong kind gives
    // StoreUpdateUnknownStatus instead of raising ChannelTypeError.
    const std::string* status = statusValue ? statusValue->getIf<std::string>() : nullptr;
    if (!status) return StoreUpdateUnknownStatus{};
    // The defaults replace only absent or null texts; an empty text is kept, and a value of
    // another kind raises ChannelTypeError.
    if (*status == "FAILED")
        return StoreUpdateFailed{reply.optionalText("errorMessage").value_or("error message not provided"),
                                 reply.optionalText("errorCode").value_or("error code not provided")};
    for (const UpdateStatusEntry& entry : plainKinds())
        if (entry.status == *status) return entry.response;
    return StoreUpdateUnknownStatus{};
}

std::string StoreUpdateResponse::kindName() const
{
    return std::string(kKindNames[index()]);
}

}  // namespace tessaly
