#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>

namespace tessaly {

// The personal server's reply to the app versions request.
struct AppVersionInformationsDto {
    // Versions below it must update.
    std::string minimumAllowedAppVersion;
    // Platform name to most recent version (null when the server has none), in the reply's order.
    std::vector<std::pair<std::string, std::optional<std::string>>> mostRecentVersionByPlatform;
    double appVersionCheckIntervalInMinutes = 0;

    static AppVersionInformationsDto fromJson(const boost::json::object& object);
    // What the update check uses when the fetch fails.
    static AppVersionInformationsDto fallback();

    // The entry for a platform name ("windows"); nullopt when absent or null.
    std::optional<std::string> mostRecentVersionFor(std::string_view platform) const;

    // Only the entries of "android", "iOS", "macOS", "linux" and "windows" are compared.
    friend bool operator==(const AppVersionInformationsDto& a, const AppVersionInformationsDto& b);
};

}  // namespace tessaly
