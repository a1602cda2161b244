#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// Dotted versions "major.minor.patch" compare as major * 100000 + minor * 1000 + patch;
// missing parts count as 0 and parts after the third are ignored. A part that is not a
// decimal number (a suffix such as "3-beta", an empty part) raises FormatException: strip
// suffixes first with removeSuffixFromVersion.
bool isVersionLowerThan(std::string_view a, std::string_view b);
bool isVersionGreaterOrEqual(std::string_view a, std::string_view b);
bool isVersionLowerOrEqual(std::string_view a, std::string_view b);
// Both bounds included.
bool isVersionBetweenVersions(std::string_view minimum, std::string_view maximum, std::string_view version);

// The leading digits "." digits "." digits of the text, else the empty text.
std::string removeSuffixFromVersion(std::string_view text);

}  // namespace tessaly
