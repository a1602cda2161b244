#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "core/uri_component.h"

namespace tessaly {

// The address serviceOpenUrl opens: the text read leniently (parseUnsafeUri); with parameters,
// its query replaced by key=value pairs in the given order, both percent-encoded as address
// components, joined with "&".
std::string buildOpenUrl(std::string_view url, const std::optional<QueryParameters>& queryParameters);

// Hands the address as it is to the desktop's default handler: false when none could be started
// (for a web address, no web browser on this system), or without a desktop.
bool desktopOpenUrl(const std::string& address);

// Opens the address with the desktop's default handler and waits for the hand-over.
QCoro::Task<> serviceOpenUrl(std::string url, std::optional<QueryParameters> queryParameters = std::nullopt);

}  // namespace tessaly
