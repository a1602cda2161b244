#pragma once

#include <string>

#include <boost/json/object.hpp>

namespace tessaly {

// A web site known to the app: an organisation's bank list entry or a built-in suggestion.
struct WebsiteConfig {
    // The name shown to the user.
    std::string name = {};
    std::string url = {};

    static WebsiteConfig fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    std::string toString() const;
};

}  // namespace tessaly
