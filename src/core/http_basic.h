#pragma once

#include <string>
#include <string_view>

#include "core/uri.h"

namespace tessaly {

// The address with login ":" password as its user information, each percent-encoded as a URI
// component (UTF-8; ASCII letters, digits and - _ . ! ~ * ' ( ) stay as they are). Keeps the
// scheme, host, stated port and path; drops the query and the fragment. The empty address
// (no scheme) has nothing to carry credentials and gives the empty address.
Uri buildHttpBasicUrl(const Uri& uri, std::string_view login, std::string_view password);

// buildHttpBasicUrl of the text read with parseUnsafeUri, as text.
std::string buildHttpBasicUrlString(std::string_view url, std::string_view login, std::string_view password);

}  // namespace tessaly
