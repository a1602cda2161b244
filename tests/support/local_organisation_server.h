#pragma once

#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "support/local_test_server.h"

namespace tessaly::testing {

// The local organisation server (testservers/organisation), with its administrator's controls.
class LocalOrganisationServer : public LocalTestServer {
public:
    explicit LocalOrganisationServer(const std::vector<std::string>& arguments = {})
        : LocalTestServer("organisation", arguments)
    {
    }

    // The first organisation's server URL, as the app's set-up makes it: "<base URL>/1".
    std::string setupUrl() const { return baseUrl() + "/1"; }

    // The last code or token the server mailed to `email`; `kind` is "device_validation" or
    // "password_reset".
    std::string lastMail(const std::string& email, const std::string& kind) const;
};

}  // namespace tessaly::testing
