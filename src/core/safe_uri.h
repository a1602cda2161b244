#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/uri.h"

namespace tessaly {

// Reads an address as a user typed it; never fails. A bare host gets "https://", a bare
// IPv6 address after "http://" or "https://" gets its brackets, and a text nothing can be
// made of gives "http://localhost". An empty text gives "https://".
Uri parseUnsafeUri(std::string_view text);

// The text trimmed, then without one trailing "/".
std::string urlWithCleanEnd(std::string_view text);

// scheme "://" host, then ":" port when the address states a port other than the default.
std::string getSafeOrigin(const Uri& uri);

// scheme "://" host of the text read with parseUnsafeUri: no credentials, port, path, query
// or fragment.
std::string urlWithouSensitiveData(std::string_view text);

// The text form of every address read with parseUnsafeUri, in order, without those that
// come out as the bare "https://".
std::vector<std::string> validUrls(std::span<const std::string> urls);

// The name when it is not empty; else, from the address, its host (with ":" port when an
// http or https address states another port than the default) or its whole text when it has
// no host; else the fallback.
std::string getNonEmptyName(std::string_view name, std::optional<std::string_view> url, std::string_view fallback);

}  // namespace tessaly
