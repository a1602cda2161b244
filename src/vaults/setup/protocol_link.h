#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/uri.h"

namespace tessaly {

// The value of the first query parameter of that name, decoded ("+" reads as a blank, "%XX" as
// its byte); none when the link has no such parameter.
std::optional<std::string> linkQueryParameter(const Uri& link, std::string_view name);

// True when the text reads as a link "tessaly://<host>?...<parameter>=..." of exactly that host.
bool isTessalyProtocolLink(std::optional<std::string_view> text, std::string_view host, std::string_view parameter);

}  // namespace tessaly
