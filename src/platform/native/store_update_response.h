#pragma once

#include <string>
#include <variant>

#include "host/channel_value.h"

namespace tessaly {

struct StoreUpdateCompleted {
    friend bool operator==(const StoreUpdateCompleted&, const StoreUpdateCompleted&) = default;
};
struct StoreUpdateCanceled {
    friend bool operator==(const StoreUpdateCanceled&, const StoreUpdateCanceled&) = default;
};
struct StoreUpdateErrorLowBattery {
    friend bool operator==(const StoreUpdateErrorLowBattery&, const StoreUpdateErrorLowBattery&) = default;
};
struct StoreUpdateErrorWifiRecommended {
    friend bool operator==(const StoreUpdateErrorWifiRecommended&, const StoreUpdateErrorWifiRecommended&) = default;
};
struct StoreUpdateErrorWifiRequired {
    friend bool operator==(const StoreUpdateErrorWifiRequired&, const StoreUpdateErrorWifiRequired&) = default;
};
struct StoreUpdateOtherError {
    friend bool operator==(const StoreUpdateOtherError&, const StoreUpdateOtherError&) = default;
};
struct StoreUpdateUnknownStatus {
    friend bool operator==(const StoreUpdateUnknownStatus&, const StoreUpdateUnknownStatus&) = default;
};
struct StoreUpdateNoUpdateAvailable {
    friend bool operator==(const StoreUpdateNoUpdateAvailable&, const StoreUpdateNoUpdateAvailable&) = default;
};
struct StoreUpdateFailed {
    std::string errorMessage;
    std::string errorCode;
    friend bool operator==(const StoreUpdateFailed&, const StoreUpdateFailed&) = default;
};

using StoreUpdateResponseKind =
    std::variant<StoreUpdateCompleted, StoreUpdateCanceled, StoreUpdateErrorLowBattery, StoreUpdateErrorWifiRecommended,
                 StoreUpdateErrorWifiRequired, StoreUpdateOtherError, StoreUpdateUnknownStatus,
                 StoreUpdateNoUpdateAvailable, StoreUpdateFailed>;

// The outcome of a store update install: one of the nine kinds above (std::get_if and
// std::holds_alternative work on it). A default value is StoreUpdateUnknownStatus.
class StoreUpdateResponse : public StoreUpdateResponseKind {
public:
    using StoreUpdateResponseKind::StoreUpdateResponseKind;
    StoreUpdateResponse() : StoreUpdateResponseKind(StoreUpdateUnknownStatus{}) {}

    // By "status": "COMPLETED", "CANCELED", "ERROR_LOW_BATTERY", "ERROR_WIFI_RECOMMENDED",
    // "ERROR_WIFI_REQUIRED", "OTHER_ERROR", "UNKNOWN_STATUS", "NO_UPDATE_AVAILABLE", "FAILED" (with
    // "errorMessage" and "errorCode", defaults "error message not provided" and "error code not
    // provided"); no map, or any other status, gives StoreUpdateUnknownStatus.
    static StoreUpdateResponse fromMap(const ChannelMap* map);

    const StoreUpdateResponseKind& kind() const { return *this; }
    // The kind's type name, such as "StoreUpdateCompleted".
    std::string kindName() const;
};

inline bool operator==(const StoreUpdateResponse& a, const StoreUpdateResponse& b)
{
    return a.kind() == b.kind();
}

}  // namespace tessaly
