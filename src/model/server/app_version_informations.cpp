/*
 * Reads the server's reply on app versions, gives the values to use without one, and looks up a
 * platform's version. The platform entries stay a list in reply order; equality goes through the
 * same lookup as callers do, so the order of the entries does not affect it.
 */
#include "model/server/app_version_informations.h"

#include <algorithm>
#include <array>

#include "core/json_read.h"

namespace tessaly {

namespace {

// A text or null.
struct NullableText {
    static constexpr std::string_view expected = "string";
    static std::optional<std::string> read(const boost::json::value& value)
    {
        if (value.is_null()) {
            return std::nullopt;
        }
        return json::Text::read(value);
    }
};

}  // namespace

AppVersionInformationsDto AppVersionInformationsDto::fromJson(const boost::json::object& object)
{
    // The braces fill the fields by position, so the reads must stay in the order the fields are
    // declared.
    return {
        json::read<json::Text>(object, "minimumAllowedAppVersion"),
        json::read<json::MapOf<NullableText>>(object, "mostRecentVersionByPlatform"),
        json::read<json::Number>(object, "appVersionCheckIntervalInMinutes"),
    };
}

AppVersionInformationsDto AppVersionInformationsDto::fallback()
{
    // With no platform entries, mostRecentVersionFor gives nullopt for every name; 360 minutes is
    // six hours.
    return {"0.0.0", {}, 360};
}

std::optional<std::string> AppVersionInformationsDto::mostRecentVersionFor(
    std::string_view platform) const
{
    const auto entry =
        std::find_if(mostRecentVersionByPlatform.begin(), mostRecentVersionByPlatform.end(),
                     [&](const auto& pair) { return pair.first == platform; });
    // If a name is repeated, the first entry wins.
    return entry == mostRecentVersionByPlatform.end() ? std::nullopt : entry->second;
}

bool operator==(const AppVersionInformationsDto& a, const AppVersionInformationsDto& b)
{
    static constexpr std::array<std::string_view, 5> kPlatforms = {"android", "iOS", "macOS",
                                                                   "linux", "windows"};
    return a.minimumAllowedAppVersion == b.minimumAllowedAppVersion &&
           a.appVersionCheckIntervalInMinutes == b.appVersionCheckIntervalInMinutes &&
           std::all_of(kPlatforms.begin(), kPlatforms.end(), [&](std::string_view platform) {
               // An absent entry and a null one both read as nullopt, so a reply with "linux" null
               // equals one without "linux".
               return a.mostRecentVersionFor(platform) == b.mostRecentVersionFor(platform);
           });
}

}  // namespace tessaly
