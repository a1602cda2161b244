#pragma once

#include <optional>
#include <string>

namespace tessaly {

// The app's version as the application information gives it: QCoreApplication's application
// version, "version+build number" (the build number part may be absent).

// Keeps the version without build number for the whole run; called once during start-up.
void initAppVersionCache();
// The kept version, or nothing before initAppVersionCache.
std::optional<std::string> appVersionCache();
// Reads the application information again: the version, "+" and the build number.
std::string getAppVersionWithBuildNumber();

// Tests only: sets or clears the kept version.
void setAppVersionCacheForTesting(std::optional<std::string> version);

}  // namespace tessaly
