#pragma once

#include <string>
#include <variant>

#include "host/channel_value.h"

namespace tessaly {

struct HasUpdateAvailableOnStoreSuccessResponse {
    bool hasUpdatesAvailable = false;
    friend bool operator==(const HasUpdateAvailableOnStoreSuccessResponse&,
                           const HasUpdateAvailableOnStoreSuccessResponse&) = default;
};

struct HasUpdateAvailableOnStoreErrorResponse {
    std::string errorMessage;
    std::string errorCode;
    friend bool operator==(const HasUpdateAvailableOnStoreErrorResponse&,
                           const HasUpdateAvailableOnStoreErrorResponse&) = default;
};

using HasUpdatesAvailableOnStoreResponseKind =
    std::variant<HasUpdateAvailableOnStoreSuccessResponse, HasUpdateAvailableOnStoreErrorResponse>;

// The answer of the store's update check. A default value is a success without updates.
class HasUpdatesAvailableOnStoreResponse : public HasUpdatesAvailableOnStoreResponseKind {
public:
    using HasUpdatesAvailableOnStoreResponseKind::HasUpdatesAvailableOnStoreResponseKind;
    HasUpdatesAvailableOnStoreResponse() = default;

    // No map: success with false. "status" "SUCCESS": success with "hasUpdatesAvailable" (false
    // when absent). Anything else: error with "errorMessage" and "errorCode" (defaults "error
    // message not provided" and "error code not provided").
    static HasUpdatesAvailableOnStoreResponse fromMap(const ChannelMap* map);

    const HasUpdatesAvailableOnStoreResponseKind& kind() const { return *this; }
};

inline bool operator==(const HasUpdatesAvailableOnStoreResponse& a, const HasUpdatesAvailableOnStoreResponse& b)
{
    return a.kind() == b.kind();
}

}  // namespace tessaly
