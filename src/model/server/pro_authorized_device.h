#pragma once

#include <string>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/vault_list/install_type.h"

namespace tessaly {

// One device authorised on an organisation server.
struct ProAuthorizedDevice {
    std::string deviceName;
    std::string deviceId;
    DateTime createdAt;
    std::string deviceType;
    std::string osFamily;
    std::string osNameAndVersion;
    InstallType installType = InstallType::store;
    std::string appVersion;

    // Older servers send no "osFamily" (then "deviceType" stands for it) and "osVersion" in
    // place of "osNameAndVersion".
    static ProAuthorizedDevice fromMap(const boost::json::object& object);
    std::string toString() const;

    friend bool operator==(const ProAuthorizedDevice&, const ProAuthorizedDevice&) = default;
};

}  // namespace tessaly
